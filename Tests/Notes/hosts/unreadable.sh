#!/bin/sh
# Puts a folder in place of the file that its descriptor UNREADABLE_FD (1 or 2) writes to, then
# exits with ANSWER_STATUS.
cat > /dev/null
file=$(readlink /proc/$$/fd/"$UNREADABLE_FD")
rm "$file" && mkdir "$file"
exit "${ANSWER_STATUS:-0}"
