#!/bin/sh
# Prints each argument in brackets on a line of its own, then the script it was given.
for argument in "$@"; do printf '[%s]\n' "$argument"; done
cat
