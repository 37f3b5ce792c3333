#!/bin/sh
# Puts a folder in place of the file that its descriptor UNREADABLE_FD (1 or 2) writes to, then
# exits with ANSWER_STATUS. The runner's folder is the only one in HOST_TEMPORARY, the test's own
# temporary directory.
cat > /dev/null
case "$UNREADABLE_FD" in 1) name=out ;; 2) name=err ;; esac
file=$(ls -d "$HOST_TEMPORARY"/ombel-osascript-*)/$name
rm "$file" && mkdir "$file"
exit "${ANSWER_STATUS:-0}"
