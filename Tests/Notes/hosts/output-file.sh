#!/bin/sh
# Prints where its standard output goes and the permissions of the folder holding that file, as
# `ls -l` shows them. The runner's folder is the only one in HOST_TEMPORARY, the test's own
# temporary directory.
cat > /dev/null
out=$(ls -d "$HOST_TEMPORARY"/ombel-osascript-*/out)
echo "$out"
ls -ld "$(dirname "$out")" | cut -c 1-10
