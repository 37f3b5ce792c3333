#!/bin/sh
# Prints where its standard output goes and the permissions of the folder holding that file.
cat > /dev/null
out=$(readlink /proc/$$/fd/1)
echo "$out"
stat -c %a "$(dirname "$out")"
