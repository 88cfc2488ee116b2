#!/usr/bin/env bash
# Sanitizer runs. build-asan: the whole unit-test suite under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, every test in its own process through CTest, and the built VST3
# played blocks longer than announced by a bare VST3 host (QuellmarVst3BlockProbe). build-tsan: the
# concurrency test under ThreadSanitizer. In both, the LV2 tests (label lv2): the instrumented
# binaries in their test executable and driven through lilv (QuellmarLV2LilvTests: ports, the
# earlier builds' saved states, four threads of short lives, four threads instantiating at once).
# In both, the CLAP (label clap): the instrumented Quellmar.clap and its thread-checked copy loaded
# by our own CLAP host; under ASan+UBSan every CLAP test, under TSan the cases with threads (four
# threads making instances at once, the stress run of 4 threads x 200 instances while the main
# thread opens editors, the editor with audio running on another thread).
# Every report fails the suite; the report counts and the build and run times go to
# $QUELLMAR_SUMMARY. About 11 minutes from scratch on 2 cores (7 of them building the ASan copy,
# 3.5 the TSan copy), seconds when the builds are current.
set -uo pipefail
root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
jobs="${QUELLMAR_JOBS:-$(nproc)}"
here="$(cd "$(dirname "$0")" && pwd)"

# The sanitizers write their reports to files (log_path), counted per kind and printed below.
count_reports() {   # directory, pattern
    cat "$1"/report.* 2>/dev/null | grep -cE "$2"
}

# clang builds the instrumented framework modules about twice as fast as gcc.
compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
failed=0

#==============================================================================
asan="$root/build-asan"
asan_reports="$asan/sanitizer-reports"
rm -rf "$asan_reports" && mkdir -p "$asan_reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$asan_reports/report"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$asan_reports/report"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"

start=$SECONDS
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compilers[@]}" \
      -DQUELLMAR_SANITIZE=address,undefined >/dev/null \
    && cmake --build "$asan" --target QuellmarTests QuellmarVst3BlockProbe -j "$jobs" \
    || { echo "sanitizers, ASan+UBSan: build FAILED" | tee -a "$summary"; exit 1; }
asan_build_seconds=$((SECONDS - start))

start=$SECONDS
# Only QuellmarTests and the VST3 with its probe are built here: the other executables' tests
# (labelled host, exports, lv2 or clap, or *_NOT_BUILT) stay out.
ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 600 -LE 'host|exports|lv2|clap' -E '_NOT_BUILT$' \
    >"$asan/ctest.log" 2>&1
ctest_status=$?
asan_run_seconds=$((SECONDS - start))
tail -n 30 "$asan/ctest.log"
tests_run=$(grep -oE 'tests? failed out of [0-9]+' "$asan/ctest.log" | grep -oE '[0-9]+$')

address=$(count_reports "$asan_reports" 'ERROR: AddressSanitizer')
leak=$(count_reports "$asan_reports" 'ERROR: LeakSanitizer')
undefined=$(count_reports "$asan_reports" 'runtime error:')
cat "$asan_reports"/report.* 2>/dev/null | head -200
[ "$ctest_status" -eq 0 ] && [ $((address + leak + undefined)) -eq 0 ] || failed=1

echo "sanitizers, ASan+UBSan: ${tests_run:-?} tests in ${asan_run_seconds} s (build ${asan_build_seconds} s):" \
     "$address address, $leak leak, $undefined undefined-behaviour reports;" \
     "ctest $([ "$ctest_status" -eq 0 ] && echo passed || echo FAILED)" | tee -a "$summary"

# The LV2 binaries, loaded by their instrumented test executables (the editor's cases under a
# virtual display; the lilv host carries the runtime for the audio side it loads). The check of
# the audio side's libraries is about the plain build.
lv2_suite() {   # build directory, reports directory, label for the summary, tests left out (regex)
    local dir=$1 reports=$2 name=$3 leftOut=$4 start=$SECONDS status
    cmake --build "$dir" --target QuellmarLV2Tests QuellmarLV2LilvTests -j "$jobs" \
        || { echo "sanitizers, $name LV2: build FAILED" | tee -a "$summary"; failed=1; return; }
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 -L lv2 -E "$leftOut" \
        >"$dir/ctest-lv2.log" 2>&1
    status=$?
    tail -n 15 "$dir/ctest-lv2.log"
    local reports_found
    reports_found=$(count_reports "$reports" 'ERROR: (Address|Leak)Sanitizer|runtime error:|WARNING: ThreadSanitizer')
    [ "$status" -eq 0 ] && [ "$reports_found" -eq 0 ] || failed=1
    echo "sanitizers, $name LV2: $(grep -oE 'tests? failed out of [0-9]+' "$dir/ctest-lv2.log" | grep -oE '[0-9]+$') tests" \
         "in $((SECONDS - start)) s with the build, $reports_found reports;" \
         "ctest $([ "$status" -eq 0 ] && echo passed || echo FAILED)" | tee -a "$summary"
}
lv2_suite "$asan" "$asan_reports" ASan+UBSan 'NeedsOnlyTheRuntimes|ExportsOnly|QuellmarEmbeddingTests'

# The CLAP: every test of our CLAP host, each in its own process; the embedding tests (their own
# executable, not built here) and the exports check stay out.
start=$SECONDS
cmake --build "$asan" --target QuellmarClapTests -j "$jobs" \
    || { echo "sanitizers, ASan+UBSan CLAP: build FAILED" | tee -a "$summary"; exit 1; }
ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 900 -L clap -LE exports \
      -E 'QuellmarEmbeddingTests|_NOT_BUILT$' >"$asan/ctest-clap.log" 2>&1
clap_status=$?
tail -n 15 "$asan/ctest-clap.log"
reports_found=$(count_reports "$asan_reports" 'ERROR: (Address|Leak)Sanitizer|runtime error:')
[ "$clap_status" -eq 0 ] && [ "$reports_found" -eq 0 ] || failed=1
echo "sanitizers, ASan+UBSan CLAP: $(grep -oE 'tests? failed out of [0-9]+' "$asan/ctest-clap.log" | grep -oE '[0-9]+$') tests" \
     "in $((SECONDS - start)) s with the build, $reports_found reports;" \
     "ctest $([ "$clap_status" -eq 0 ] && echo passed || echo FAILED)" | tee -a "$summary"

#==============================================================================
# The renderer's picture (--plot) under the same sanitizers: the instrumented quellmar-render
# draws the inputs that take each of its paths (sound, a long file gathered from runs, silence,
# under 100 ms, NaN frames, an empty file, batch, HiDPI) and a picture it may not write.
rm -rf "$asan_reports"/report.*
start=$SECONDS
plot_status=0
cmake --build "$asan" --target quellmar-render -j "$jobs" >/dev/null \
    || { echo "sanitizers, ASan+UBSan: quellmar-render build FAILED" | tee -a "$summary"; exit 1; }
plot_build_seconds=$((SECONDS - start))
plots=$(mktemp -d)
start=$SECONDS
(
    set -e
    cd "$plots"
    sox -R -q -n -r 48000 -b 32 -e floating-point -c 2 sound.wav synth 4 pinknoise pinknoise sine 110
    sox -R -q -n -r 48000 -b 32 -e floating-point -c 2 long.wav synth 70 pinknoise pinknoise
    sox -q -n -r 48000 -b 32 -e floating-point -c 2 silent.wav trim 0 1
    sox -q sound.wav short.wav trim 0 0.05
    sox -q sound.wav empty.wav trim 0 0
    # A second of float WAV with NaN in a run of frames and in every 97th left sample.
    python3 - <<'NAN'
import math, struct
frames = [(math.nan if i % 97 == 0 or 20000 <= i < 22000 else 0.5 * math.sin(i / 10), 0.3 * math.sin(i / 7)) for i in range(48000)]
data = b"".join(struct.pack("<ff", l, r) for l, r in frames)
fmt = struct.pack("<HHIIHH", 3, 2, 48000, 48000 * 8, 8, 32)
with open("nan.wav", "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", len(data)) + data)
NAN
    render="$asan/quellmar-render"
    "$render" sound.wav o1.wav --width 0.5 --plot sound.png --quiet
    "$render" long.wav o2.wav --width -0.7 --plot long.png --plot-scale 2 --quiet
    for input in silent short empty nan; do
        "$render" "$input.wav" "o-$input.wav" --width 0.3 --plot "$input.png" --quiet 2>>warnings.txt
    done
    grep -q "frames with NaN or infinite samples" warnings.txt
    mkdir out pictures
    "$render" sound.wav short.wav --out-dir out --plot pictures --width 1 --json >/dev/null 2>&1
    mkdir closed && chmod 555 closed
    ! "$render" sound.wav o3.wav --width 0.5 --plot closed/p.png --quiet 2>/dev/null || [ "$(id -u)" -eq 0 ]
    for picture in sound long silent short empty nan pictures/sound pictures/short; do
        [ -s "$picture.png" ] || { echo "no picture $picture.png"; exit 1; }
    done
) || plot_status=1
plot_run_seconds=$((SECONDS - start))
rm -rf "$plots"

address=$(count_reports "$asan_reports" 'ERROR: AddressSanitizer')
leak=$(count_reports "$asan_reports" 'ERROR: LeakSanitizer')
undefined=$(count_reports "$asan_reports" 'runtime error:')
cat "$asan_reports"/report.* 2>/dev/null | head -200
[ "$plot_status" -eq 0 ] && [ $((address + leak + undefined)) -eq 0 ] || failed=1

echo "sanitizers, ASan+UBSan: quellmar-render --plot in ${plot_run_seconds} s (build ${plot_build_seconds} s):" \
     "$address address, $leak leak, $undefined undefined-behaviour reports;" \
     "renders $([ "$plot_status" -eq 0 ] && echo passed || echo FAILED)" | tee -a "$summary"

#==============================================================================
tsan="$root/build-tsan"
tsan_reports="$tsan/sanitizer-reports"
rm -rf "$tsan_reports" && mkdir -p "$tsan_reports"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$tsan_reports/report"

start=$SECONDS
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compilers[@]}" \
      -DQUELLMAR_SANITIZE=thread >/dev/null \
    && cmake --build "$tsan" --target QuellmarConcurrencyTests -j "$jobs" \
    || { echo "sanitizers, TSan: build FAILED" | tee -a "$summary"; exit 1; }
tsan_build_seconds=$((SECONDS - start))

start=$SECONDS
"$tsan/QuellmarConcurrencyTests"
tsan_status=$?
tsan_run_seconds=$((SECONDS - start))

races=$(count_reports "$tsan_reports" 'WARNING: ThreadSanitizer')
cat "$tsan_reports"/report.* 2>/dev/null | head -200
[ "$tsan_status" -eq 0 ] && [ "$races" -eq 0 ] || failed=1

echo "sanitizers, TSan: concurrency test in ${tsan_run_seconds} s (build ${tsan_build_seconds} s):" \
     "$races reports; test $([ "$tsan_status" -eq 0 ] && echo passed || echo FAILED)" | tee -a "$summary"

lv2_suite "$tsan" "$tsan_reports" TSan 'NeedsOnlyTheRuntimes|ExportsOnly|QuellmarEmbeddingTests'

# The CLAP's cases with threads.
start=$SECONDS
cmake --build "$tsan" --target QuellmarClapTests -j "$jobs" \
    || { echo "sanitizers, TSan CLAP: build FAILED" | tee -a "$summary"; exit 1; }
bash "$root/tests/host/with-display.sh" "$tsan/QuellmarClapTests" \
     --gtest_filter='ClapThreads.*:ClapStress.*:ClapEditor.*' >"$tsan/clap-tsan.log" 2>&1
clap_status=$?
grep -E '^\[ *(OK|FAILED|PASSED) *\]|instances,|threads' "$tsan/clap-tsan.log"
races=$(count_reports "$tsan_reports" 'WARNING: ThreadSanitizer')
cat "$tsan_reports"/report.* 2>/dev/null | head -200
[ "$clap_status" -eq 0 ] && [ "$races" -eq 0 ] || failed=1
echo "sanitizers, TSan CLAP: threads, stress and editor cases in $((SECONDS - start)) s with the build:" \
     "$races reports; tests $([ "$clap_status" -eq 0 ] && echo passed || echo FAILED)" | tee -a "$summary"

exit "$failed"
