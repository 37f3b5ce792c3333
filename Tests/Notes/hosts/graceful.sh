#!/bin/sh
# Takes its script and waits for a child; on SIGTERM it takes a second to clean up, saying "cleaning"
# and then "cleaned" on the descriptor WITNESS_FD, and exits with 1. The child says "started" there
# once the trap is no longer its own, so that SIGTERM ends it from then on.
trap 'echo cleaning >&"$WITNESS_FD"; sleep 1; echo cleaned >&"$WITNESS_FD"; exit 1' TERM
cat > /dev/null
(trap - TERM; echo started >&"$WITNESS_FD"; exec sleep 30) &
wait
