#!/usr/bin/env bash
# Runs a command with an X display: the one already set, else a private virtual one.
if [ -n "${DISPLAY:-}" ] || ! command -v xvfb-run > /dev/null; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
