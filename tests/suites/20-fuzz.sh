#!/usr/bin/env bash
# Fuzzes restoring saved state: builds the libFuzzer target (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer through the shared code) in build-fuzz and runs it for
# QUELLMAR_FUZZ_SECONDS (90 by default) from the committed seed corpus. A crash, a leak, a
# broken invariant or an input slower than 10 s fails the suite and leaves the input in
# build-fuzz/artifacts/. Appends executions, time and coverage to $QUELLMAR_SUMMARY.
# Takes the fuzzing time plus the build: 7 minutes from scratch on 2 cores, seconds when current.
set -uo pipefail
root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
jobs="${QUELLMAR_JOBS:-$(nproc)}"
seconds="${QUELLMAR_FUZZ_SECONDS:-90}"
build="$root/build-fuzz"

start=$SECONDS
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DQUELLMAR_FUZZ=ON -DQUELLMAR_BUILD_TESTS=OFF >/dev/null \
    && cmake --build "$build" --target QuellmarStateFuzzer -j "$jobs" \
    || { echo "fuzz, state restore: build FAILED" | tee -a "$summary"; exit 1; }
build_seconds=$((SECONDS - start))

# New inputs go to the working corpus; the committed seeds stay as they are.
mkdir -p "$build/corpus" "$build/artifacts"
log="$build/fuzz.log"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

start=$SECONDS
"$build/QuellmarStateFuzzer" "$build/corpus" "$root/fuzz/corpus" \
    -dict="$root/fuzz/state.dict" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/" >"$log" 2>&1
status=$?
run_seconds=$((SECONDS - start))

executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
corpus=$(sed -n 's/.*corp: \([0-9]*\).*/\1/p' <<<"$last")

if [ "$status" -eq 0 ]; then
    verdict="no findings"
else
    verdict="FOUND A PROBLEM (exit $status), see $build/artifacts/ and $log"
    tail -60 "$log"
fi

echo "fuzz, state restore: ${executions:-?} executions in ${run_seconds} s, cov ${cov:-?}, ft ${ft:-?}," \
     "corpus ${corpus:-?}; build ${build_seconds} s; ${verdict}" | tee -a "$summary"
exit "$status"
