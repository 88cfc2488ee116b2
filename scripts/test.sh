#!/usr/bin/env bash
# Builds the test suite and runs it, then every extra suite in tests/suites/ (sanitizers,
# fuzzing, real hosts), and prints one summary block.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUELLMAR_BUILD_DIR:-$root/build}"
export QUELLMAR_ROOT="$root" QUELLMAR_BUILD_DIR="$build"
export QUELLMAR_SUMMARY="$build/summary.txt"
export QUELLMAR_JOBS="${QUELLMAR_JOBS:-$(nproc)}"
# Paths inside the clone are hashed relative to it, so a clone in another folder reuses what
# ccache compiled before (every build folder here compiles the framework's modules).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release || exit 1
cmake --build "$build" -j "$QUELLMAR_JOBS" || exit 1
: > "$QUELLMAR_SUMMARY"

passed=0 failed=0
run_step() {
    local name=$1; shift
    echo "=== $name"
    local start=$SECONDS
    if "$@"; then passed=$((passed + 1)); echo "--- $name: ok ($((SECONDS - start)) s)"
    else failed=$((failed + 1)); echo "--- $name: FAILED ($((SECONDS - start)) s)"; fi
}

run_step "unit and host tests (ctest)" ctest --test-dir "$build" --output-on-failure -j "$QUELLMAR_JOBS"

# Figures the in-process suites prove, for the summary block.
count_tests() { "$@" --gtest_list_tests | grep -c '^  '; }
if [ "$failed" -eq 0 ]; then
    echo "ctest: $(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p') tests passed" >> "$QUELLMAR_SUMMARY"
    echo "host validator (built VST3 and LV2 through the framework's hosting): $(count_tests "$build/QuellmarHostTests") cases passed" >> "$QUELLMAR_SUMMARY"
    echo "real-time safety: 0 allocations and 0 lock acquisitions in processBlock across $(count_tests "$build/QuellmarTests" --gtest_filter='*RealtimeSafety.*') regimes" >> "$QUELLMAR_SUMMARY"
fi

if [ -z "${QUELLMAR_QUICK:-}" ]; then
    for suite in "$root"/tests/suites/*.sh; do
        [ -e "$suite" ] || continue
        run_step "$(basename "$suite" .sh)" bash "$suite"
    done
fi

echo
echo "=== Summary"
cat "$QUELLMAR_SUMMARY"
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
