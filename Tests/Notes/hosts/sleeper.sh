#!/bin/sh
# Takes its script, leaves a child in its process group and waits for it. Both hold the descriptor
# WITNESS_FD: "started" goes there once both run, "survived" if the child outlives its sleep.
cat > /dev/null
(sleep 30; echo survived) >&"$WITNESS_FD" &
echo started >&"$WITNESS_FD"
wait
