#!/bin/sh
# Takes its script and, as a range script does, writes its dump: a copy of the file DUMP_SOURCE at
# DUMP_TARGET. Prints DUMP_COUNT as the count of records written (1 when it is not set).
cat > /dev/null
cp "$DUMP_SOURCE" "$DUMP_TARGET"
echo "${DUMP_COUNT-1}"
