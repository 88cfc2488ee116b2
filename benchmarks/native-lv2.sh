#!/usr/bin/env bash
# The native-host column: builds QuellmarNativeLv2Benchmarks in the build folder, installs the peer
# plug-ins (benchmarks/packages.txt), runs every regime and block size five times and prints the
# medians as a table. A benchmark, not a test: it asserts nothing.
#   benchmarks/native-lv2.sh [BUNDLE]   (BUNDLE: a Quellmar.lv2 to measure instead of this build's)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUELLMAR_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh" "$root/benchmarks/packages.txt"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --target QuellmarNativeLv2Benchmarks -j "${QUELLMAR_JOBS:-2}"

results="$build/native-lv2.json"
"$build/QuellmarNativeLv2Benchmarks" ${1:+--bundle "$1"} --benchmark_min_time=0.1 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out="$results" --benchmark_out_format=json > /dev/null
python3 "$root/benchmarks/native/table.py" "$results"
