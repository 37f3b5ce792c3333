#!/bin/sh
# Takes its script and, as a range script does, writes its dump: a copy of the file DUMP_SOURCE at
# DUMP_TARGET. Prints the count of 1.
cat > /dev/null
cp "$DUMP_SOURCE" "$DUMP_TARGET"
echo 1
