#!/bin/sh
# Writes its arguments, one to a line, and then its script into the file RECORD_FILE, and prints the
# printf format ANSWER_OUT.
for argument in "$@"; do printf '%s\n' "$argument"; done > "$RECORD_FILE"
cat >> "$RECORD_FILE"
printf -- "${ANSWER_OUT-}"
