#!/bin/sh
# Prints the signal masks it was started with, as /proc gives them: "SigBlk:" and "SigIgn:" lines.
# They are read first and by builtins only: around each fork the shell blocks every signal and then
# clears its mask, so neither a child nor a later look would see the masks it was started with.
while read -r label value; do
  case "$label" in SigBlk: | SigIgn:) echo "$label $value" ;; esac
done < /proc/$$/status
cat > /dev/null
