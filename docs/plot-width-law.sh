#!/usr/bin/env bash
# Measures the width law on the real processor (quellmar-width-law feeds it pure mid and pure
# side sines at 50 Hz and 2 kHz, below and above the 180 Hz bass corner) and plots the gains
# against width into docs/width-law.png. Needs gnuplot (Debian: gnuplot-nox).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUELLMAR_BUILD_DIR:-$root/build}"

if ! command -v gnuplot >/dev/null; then
    echo "gnuplot is missing: sudo apt-get install gnuplot-nox" >&2
    exit 1
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quellmar-width-law
data=$(mktemp)
trap 'rm -f "$data"' EXIT
"$build/quellmar-width-law" > "$data"

gnuplot <<GNUPLOT
set terminal pngcairo size 900,560 enhanced font "Sans,11"
set output "$root/docs/width-law.png"
set title "Quellmar width law, measured on the processor"
set xlabel "width  (-1 narrow ... 0 unchanged ... +1 wide)"
set ylabel "gain (output RMS / input RMS)"
set xrange [-1:1]
set yrange [0:2.05]
set xtics 0.25
set ytics 0.25
set grid lc rgb "#d8d8d8"
set key top left box opaque
set style line 1 lc rgb "#d9822b" lw 2.5
set style line 2 lc rgb "#d9822b" lw 2.5 dt 2
set style line 3 lc rgb "#2b6cb0" lw 2.5
set style line 4 lc rgb "#2b6cb0" lw 2.5 dt 2
plot "$data" using 1:5 with lines ls 1 title "side, 2 kHz (above the 180 Hz corner)", \
     "$data" using 1:3 with lines ls 2 title "side, 50 Hz (bass)", \
     "$data" using 1:4 with lines ls 3 title "mid, 2 kHz", \
     "$data" using 1:2 with lines ls 4 title "mid, 50 Hz"
GNUPLOT

echo "wrote $root/docs/width-law.png"
