#!/bin/sh
# Shows the signal state it was started with. First thing, before the shell has forked (around each
# fork it blocks every signal and then clears its mask), it sends itself SIGUSR1 from a builtin: it
# dies of it at once unless SIGUSR1 came in blocked, and then it says so and ends. Otherwise (with
# SIGNALS_SEND_USR1 unset) it prints "pipe: STATUS", the status of a child that wrote to a pipe
# nobody reads: 128 plus SIGPIPE's number when SIGPIPE came in at its default action.
if [ -n "${SIGNALS_SEND_USR1-}" ]; then
  kill -s USR1 $$
  echo "USR1 was blocked"
  exit 0
fi
cat > /dev/null
status=$({ { yes; echo $? >&3; } | :; } 3>&1)
echo "pipe: $status"
