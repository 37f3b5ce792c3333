#!/bin/sh
# Answers with the printf formats ANSWER_OUT and ANSWER_ERR on standard output and standard error,
# then exits with ANSWER_STATUS, or is killed by ANSWER_SIGNAL. It never reads its script.
printf -- "${ANSWER_OUT-}"
printf -- "${ANSWER_ERR-}" >&2
if [ -n "${ANSWER_SIGNAL-}" ]; then kill -s "$ANSWER_SIGNAL" $$; fi
exit "${ANSWER_STATUS:-0}"
