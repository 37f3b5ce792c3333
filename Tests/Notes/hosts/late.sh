#!/bin/sh
# Takes its script, then answers "late" after a second.
cat > /dev/null
sleep 1
echo late
