#!/bin/sh
# Ignores SIGTERM, as the child it leaves in its process group does. Once it has taken its script it
# writes its process id and the child's to the file OMBEL_STAND_IN_PID_LOG, as the stand-in host
# writes its own, and waits for the child, which sleeps ten minutes.
trap '' TERM
cat > /dev/null
sleep 600 &
printf '%s\n%s\n' $$ $! >> "$OMBEL_STAND_IN_PID_LOG"
wait
