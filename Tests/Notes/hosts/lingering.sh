#!/bin/sh
# Takes its script and answers "done", leaving behind a child that holds every descriptor it was
# given for a minute; the child's process id goes to the descriptor WITNESS_FD first.
cat > /dev/null
sleep 60 &
echo $! >&"$WITNESS_FD"
echo done
