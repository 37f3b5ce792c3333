#!/bin/sh
# Takes its script, writes FLOOD_BYTES bytes "x" on its descriptor FLOOD_FD (1 or 2), or "x" lines
# without end when FLOOD_BYTES is "endless", then exits with ANSWER_STATUS.
cat > /dev/null
if [ "$FLOOD_BYTES" = endless ]; then yes x >&"$FLOOD_FD"; fi
head -c "$FLOOD_BYTES" /dev/zero | tr '\0' x >&"$FLOOD_FD"
exit "${ANSWER_STATUS:-0}"
