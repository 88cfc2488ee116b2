#!/usr/bin/env bash
# The CLAP plug-in under the sanitizers, in the builds 10-sanitizers.sh configures (build-asan,
# build-tsan): the instrumented Quellmar.clap (and its thread-checked copy) loaded by our own CLAP
# host, an instrumented program. ASan+UBSan: every CLAP test, each in its own process, editors on
# a virtual display. TSan: the cases with threads: four threads making instances at once, the
# stress run (4 threads x 200 instances while the main thread opens editors), and the editor with
# audio running on another thread. Every report fails the suite; counts and times go to
# $QUELLMAR_SUMMARY.
set -uo pipefail
root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
jobs="${QUELLMAR_JOBS:-$(nproc)}"
here="$(cd "$(dirname "$0")" && pwd)"

count_reports() {   # directory, pattern
    cat "$1"/report.* 2>/dev/null | grep -cE "$2"
}

compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
failed=0

#==============================================================================
asan="$root/build-asan"
asan_reports="$asan/clap-sanitizer-reports"
rm -rf "$asan_reports" && mkdir -p "$asan_reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$asan_reports/report"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$asan_reports/report"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"

start=$SECONDS
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compilers[@]}" \
      -DQUELLMAR_SANITIZE=address,undefined >/dev/null \
    && cmake --build "$asan" --target QuellmarClapTests -j "$jobs" \
    || { echo "sanitizers, CLAP, ASan+UBSan: build FAILED" | tee -a "$summary"; exit 1; }
asan_build_seconds=$((SECONDS - start))

start=$SECONDS
# The embedding tests (their own executable, not built here) and the exports check stay out.
ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 900 -L clap -LE exports \
      -E 'QuellmarEmbeddingTests|_NOT_BUILT$' >"$asan/clap-ctest.log" 2>&1
ctest_status=$?
asan_run_seconds=$((SECONDS - start))
tail -n 15 "$asan/clap-ctest.log"
tests_run=$(grep -oE 'tests? failed out of [0-9]+' "$asan/clap-ctest.log" | grep -oE '[0-9]+$')

address=$(count_reports "$asan_reports" 'ERROR: AddressSanitizer')
leak=$(count_reports "$asan_reports" 'ERROR: LeakSanitizer')
undefined=$(count_reports "$asan_reports" 'runtime error:')
cat "$asan_reports"/report.* 2>/dev/null | head -200
[ "$ctest_status" -eq 0 ] && [ $((address + leak + undefined)) -eq 0 ] || failed=1

echo "sanitizers, CLAP, ASan+UBSan: ${tests_run:-?} tests in ${asan_run_seconds} s (build ${asan_build_seconds} s):" \
     "$address address, $leak leak, $undefined undefined-behaviour reports;" \
     "ctest $([ "$ctest_status" -eq 0 ] && echo passed || echo FAILED)" | tee -a "$summary"

#==============================================================================
tsan="$root/build-tsan"
tsan_reports="$tsan/clap-sanitizer-reports"
rm -rf "$tsan_reports" && mkdir -p "$tsan_reports"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$tsan_reports/report"

start=$SECONDS
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compilers[@]}" \
      -DQUELLMAR_SANITIZE=thread >/dev/null \
    && cmake --build "$tsan" --target QuellmarClapTests -j "$jobs" \
    || { echo "sanitizers, CLAP, TSan: build FAILED" | tee -a "$summary"; exit 1; }
tsan_build_seconds=$((SECONDS - start))

start=$SECONDS
bash "$root/tests/host/with-display.sh" "$tsan/QuellmarClapTests" \
     --gtest_filter='ClapThreads.*:ClapStress.*:ClapEditor.*' >"$tsan/clap-tsan.log" 2>&1
tsan_status=$?
tsan_run_seconds=$((SECONDS - start))
grep -E '^\[ *(OK|FAILED|PASSED) *\]|instances,|threads' "$tsan/clap-tsan.log"

races=$(count_reports "$tsan_reports" 'WARNING: ThreadSanitizer')
cat "$tsan_reports"/report.* 2>/dev/null | head -200
[ "$tsan_status" -eq 0 ] && [ "$races" -eq 0 ] || failed=1

echo "sanitizers, CLAP, TSan: threads, stress and editor cases in ${tsan_run_seconds} s (build ${tsan_build_seconds} s):" \
     "$races reports; tests $([ "$tsan_status" -eq 0 ] && echo passed || echo FAILED)" | tee -a "$summary"

exit "$failed"
