#!/usr/bin/env bash
# Draws the README's pictures of the stereo image: the install demo's input widened to 0.5
# (docs/plot-demo-wide.png) and narrowed to -0.6 (docs/plot-demo-narrow.png), with the renderer's
# own --plot. Needs sox (scripts/packages/renderer.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUELLMAR_BUILD_DIR:-$root/build}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quellmar-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$root/scripts/demo-input.sh" "$work/demo-in.wav"
"$build/quellmar-render" "$work/demo-in.wav" "$work/demo-wide.wav" --width 0.5 --plot "$root/docs/plot-demo-wide.png" --force --quiet
"$build/quellmar-render" "$work/demo-in.wav" "$work/demo-narrow.wav" --width -0.6 --plot "$root/docs/plot-demo-narrow.png" --force --quiet
echo "wrote $root/docs/plot-demo-wide.png and $root/docs/plot-demo-narrow.png"
