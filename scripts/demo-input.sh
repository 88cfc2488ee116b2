#!/usr/bin/env bash
# Writes the demo input: six seconds of independent pink noise on each side (wide) over a 110 Hz
# tone in the middle, as 48 kHz stereo float WAV. The install demo renders it, and
# docs/plot-demo.sh draws the README's pictures from it. sox -R: the same noise every time.
#   scripts/demo-input.sh OUT.wav
set -euo pipefail
out=${1:?usage: demo-input.sh OUT.wav}
sources=$(mktemp --suffix=.wav)
trap 'rm -f "$sources"' EXIT
sox -R -q -n -r 48000 -b 32 -e floating-point -c 3 "$sources" synth 6 pinknoise pinknoise sine 110
sox -R -q "$sources" -c 2 "$out" remix 1v0.55,3v0.25 2v0.55,3v0.25 fade 0.05 6 0.2
