#!/bin/sh
# Prints the signal masks it was started with, as /proc gives them: "SigBlk:" and "SigIgn:" lines.
cat > /dev/null
grep -E '^Sig(Blk|Ign):' /proc/$$/status
