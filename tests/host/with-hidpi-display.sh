#!/usr/bin/env bash
# Runs a command on a private virtual display set up as a HiDPI desktop: 192 dots per inch, and
# Xft.dpi 192 in the X resource database, as desktop sessions set it at twice the usual density.
# -noreset: the server keeps that setting when xrdb, its first client, disconnects.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1600x1200x24 -dpi 192 -noreset -nolisten tcp" \
    bash -c 'printf "Xft.dpi: 192\n" | xrdb -nocpp -merge && exec "$@"' hidpi-desktop "$@"
