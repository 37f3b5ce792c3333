#!/bin/sh
# Ignores SIGTERM, takes its script, leaves a child in its process group (which ignores SIGTERM too)
# and waits for it. Both hold the descriptor WITNESS_FD: "started" goes there once both run.
trap '' TERM
cat > /dev/null
(sleep 30; echo survived) >&"$WITNESS_FD" &
echo started >&"$WITNESS_FD"
wait
