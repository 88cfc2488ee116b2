#!/usr/bin/env bash
# The arm64 build: cross-built with cmake/aarch64-linux-gnu.cmake in build-arm64, its tests that
# need no display run by ctest under qemu, its renderer compared bit for bit with the machine's own
# (tests/suites/arm64_renders.py), its --version, manual pages and LV2 Turtle compared with the
# native build's, and its Debian package checked: lintian, contents, every binary an aarch64 ELF,
# Depends, and the LV2 DSP binary's libraries. Needs the native build ($QUELLMAR_BUILD_DIR) for
# the comparisons. Build and check times go to $QUELLMAR_SUMMARY.
set -uo pipefail
root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
native="${QUELLMAR_BUILD_DIR:-$root/build}"
arm="${QUELLMAR_ARM64_BUILD_DIR:-$root/build-arm64}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
jobs="${QUELLMAR_JOBS:-$(nproc)}"
here="$(cd "$(dirname "$0")" && pwd)"
emulator=(qemu-aarch64-static -L /usr/aarch64-linux-gnu)

failures=0
source "$(dirname "$0")/lib/package-checks.bash"
check() {   # name, command...
    local name=$1; shift
    if "$@"; then echo "ok: $name"; else echo "FAILED: $name"; failures=$((failures + 1)); fi
}

for tool in aarch64-linux-gnu-g++ qemu-aarch64-static readelf lintian python3 sordi; do
    command -v "$tool" > /dev/null || { echo "arm64: $tool missing: bash scripts/install-deps.sh" | tee -a "$summary"; exit 1; }
done
[ -x "$native/quellmar-render" ] || { echo "arm64: no native build in $native to compare with" | tee -a "$summary"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

#==============================================================================
# The cross build: every format, the renderer and the tests.
start=$SECONDS
cmake -S "$root" -B "$arm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" > "$work/configure.txt" 2>&1 \
    && cmake --build "$arm" -j "$jobs" \
    || { cat "$work/configure.txt"; echo "arm64: cross build FAILED" | tee -a "$summary"; exit 1; }
build_seconds=$((SECONDS - start))

# No multiply and add may be fused anywhere: every compile of the build says so, the framework's
# modules and the test programs' own reference arithmetic included.
ninja -C "$arm" -t commands | grep -E 'aarch64-linux-gnu-g(\+\+|cc) .* -c ' > "$work/compiles.txt"
unfused=$(grep -vc -- '-ffp-contract=off' "$work/compiles.txt")
check "all $(wc -l < "$work/compiles.txt") compiles keep -ffp-contract=off" [ "$unfused" -eq 0 ]
# And none of the built programs and plug-ins holds a fused instruction.
artefacts="$arm/Quellmar_artefacts/Release"
fused=0
for binary in "$arm/quellmar-render" "$artefacts"/LV2/Quellmar.lv2/*.so "$artefacts"/CLAP/Quellmar.clap \
              "$artefacts"/VST3/Quellmar.vst3/Contents/aarch64-linux/Quellmar.so "$artefacts"/Standalone/Quellmar; do
    count=$(aarch64-linux-gnu-objdump -d --no-show-raw-insn "$binary" | grep -cE $'\t(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\s')
    [ "$count" -eq 0 ] || echo "$binary: $count fused multiply-add instructions"
    fused=$((fused + count))
done
check "no fused multiply-add in the renderer and the plug-ins" [ "$fused" -eq 0 ]

#==============================================================================
# The tests under qemu: the DSP, state, renderer, LV2 (own host and lilv) and CLAP adapter tests,
# and the exports of every binary. Left out: those that open a window (run through
# tests/host/with-display.sh: the LV2 UI cases, the CLAP editor and its stress run, the embedded
# editor on its virtual desktop); the editor's
# drawing and layout tests and the concurrency stress test, which emulation slows thirty-fold or
# more for nothing the architecture changes; and the cases that stall or cannot run under qemu 7.2's
# user mode. The framework's mutexes use priority inheritance, whose futex operations qemu 7.2 does
# not emulate (FUTEX_UNLOCK_PI fails with EPERM), so once a second thread waits it never gets the
# lock. The LV2 and CLAP audio sides still compile in the framework's core module and take its
# locks when an instance is made, so the cases that make instances on several threads at once stall
# (Lv2Threads.FourThreads*, ClapThreads.InstancesAreMadeOnAnyThreadAtOnce,
# ClapThreadCheck.RightThreadsPass...), as do the framework's message loop (ProcessorHost's
# message-loop case), the VST3 probe, batch rendering and batch plotting, the timer's copy in the state tests (the
# processor's case) and the
# counters' other-thread case. The renderer case of the CLAP tests starts the renderer through the
# framework's child process, whose forked child never reaches its exec under qemu; the thread-check
# death test re-executes the test program itself, an arm64 file the kernel cannot run without
# qemu. All of them run natively in every CI run.
start=$SECONDS
# The same selection as the test preset: ctest --preset arm64.
left_out='^(Editor[A-Za-z]*|GearButton|Palette|Fonts|FontLoader|SectionPanel|SectionToggle|SettingsOverlay|SoftwareLookAndFeel[A-Za-z]*|Concurrency|Vst3Client|RenderBatch|QuellmarEmbeddingTests)\.|^(RealtimeCounters\.IgnoreOtherThreadsAndDisarmedCode|RenderPlotFiles\.BatchDrawsOnePicturePerInputIntoTheFolderGiven|Lv2Threads\.FourThreads[A-Za-z]*|ClapThreads\.InstancesAreMadeOnAnyThreadAtOnce|ClapThreadCheck\.RightThreadsPassAndNoCheckWithoutTheHostsExtension|ClapThreadCheckDeathTest\.EachCallIsHeldToItsThread|ClapProcessing\.SettingsMatchTheCommandLineRendererBitForBit|ProcessorHost\.TheMessageLoopTellsTheListenersWithoutASave)$|StatePersistence\.SavedBytesAfterARestore(/processor|$)|\.(Ui|Editor|Editors|Stress)$'
ctest --test-dir "$arm" --output-on-failure -j "$jobs" --timeout 300 -E "$left_out" > "$work/ctest.txt" 2>&1
ctest_status=$?
ctest_seconds=$((SECONDS - start))
tail -n 15 "$work/ctest.txt"
ctest_line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$work/ctest.txt")
check "ctest under qemu: ${ctest_line:-no result}" [ "$ctest_status" -eq 0 ]

#==============================================================================
# The same bits on both architectures.
start=$SECONDS
python3 "$here/arm64_renders.py" "$work/renders" "$native/quellmar-render" "$arm/quellmar-render" "${emulator[@]}" \
    > "$work/renders.txt" 2>&1
renders_status=$?
renders_seconds=$((SECONDS - start))
cat "$work/renders.txt"
check "renders and states: $(tail -n 1 "$work/renders.txt")" [ "$renders_status" -eq 0 ]

check "quellmar-render --version is the same" \
    cmp -s <("$native/quellmar-render" --version 2>&1) <("${emulator[@]}" "$arm/quellmar-render" --version 2>&1)
check "the manual pages are the same" \
    bash -c 'for page in "$1"/man/*.gz; do cmp "$page" "$2/man/$(basename "$page")" || exit 1; done' _ "$native" "$arm"
native_lv2="$native/Quellmar_artefacts/Release/LV2/Quellmar.lv2"
arm_lv2="$arm/Quellmar_artefacts/Release/LV2/Quellmar.lv2"
check "the LV2 Turtle files are the same ($(cd "$native_lv2" && ls ./*.ttl | tr '\n' ' '))" \
    bash -c 'cd "$1" && for ttl in *.ttl; do cmp "$ttl" "$2/$ttl" || exit 1; done' _ "$native_lv2" "$arm_lv2"

#==============================================================================
# The arm64 package.
start=$SECONDS
deb=$(QUELLMAR_BUILD_DIR="$arm" bash "$root/scripts/package.sh" --arch arm64 | tail -n 1)
if [ ! -f "$deb" ]; then
    echo "arm64: package build FAILED" | tee -a "$summary"
    exit 1
fi
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
check "named quellmar_<version>_arm64.deb" [ "$(basename "$deb")" = "quellmar_$(cat "$root/VERSION")_arm64.deb" ]
check "its control file says arm64" [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ]

check_package_lintian_and_contents "$deb" aarch64-linux
check "no x86-64 folder in the VST3 bundle" bash -c '! grep -q "/x86_64-linux/" "$1"' _ "$work/contents.txt"

unpacked="$work/root"
dpkg-deb -x "$deb" "$unpacked"
elves=0 strangers=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    elves=$((elves + 1))
    header=$(readelf -h "$file")
    grep -qE 'Class:\s+ELF64' <<< "$header" && grep -qE 'Machine:\s+AArch64' <<< "$header" \
        || strangers+=("${file#"$unpacked"}")
done < <(find "$unpacked" -type f -print0)
check "every binary is an aarch64 ELF ($elves binaries${strangers[*]:+; not: ${strangers[*]}})" \
    [ "$elves" -ge 5 -a ${#strangers[@]} -eq 0 ]

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
check "Depends names the C and C++ runtimes, libsndfile and the X11 libraries" \
    bash -c '[[ "$1" == *libc6* && "$1" == *libstdc++6* && "$1" == *libsndfile1* && "$1" == *libx11-6* ]]' _ "$depends"
check "apt can install it on arm64 (dry run)" \
    bash -c 'apt-get install --simulate "$1" > "$2/apt.txt" 2>&1 || { cat "$2/apt.txt"; false; }' _ "$deb" "$work"

# The LV2 DSP binary, found as the manifest names it, needs nothing beyond the C and C++ runtime
# (and zlib) and starts no threads, so it loads on a headless pedal board or synth.
bundle="$unpacked/usr/lib/lv2/Quellmar.lv2"
dsp=$(sordi "$bundle/manifest.ttl" "file://$bundle/" 2> /dev/null \
    | sed -n 's|^<[^>]*> <http://lv2plug.in/ns/lv2core#binary> <file://\(.*\)> \.$|\1|p' | head -n 1)
dsp_name=${dsp#"$bundle/"}
if [ -z "$dsp" ] || [ ! -f "$dsp" ]; then
    check "the manifest names the LV2 DSP binary (found: '${dsp_name}')" false
else
    allowed='^(libstdc\+\+\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libc\.so\.6|ld-linux-aarch64\.so\.1|libz\.so\.1)$'
    needed=$(readelf -d "$dsp" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    extra=$(grep -vE "$allowed" <<< "$needed" | tr '\n' ' ')
    echo "LV2 DSP binary $dsp_name needs: $(tr '\n' ' ' <<< "$needed")"
    check "the LV2 DSP binary $dsp_name needs only the C/C++ runtime and zlib${extra:+ (also needs: $extra)}" [ -z "$extra" ]
    # That none of its calls starts a thread is measured, not read from its imports (the framework's
    # core module it links can start threads, but nothing of ours asks it to): the lilv host's
    # Lv2Threads.NoCallStartsAThread counts the process's threads around every call, and the ctest
    # run above runs it under qemu on this very build.
    check "Lv2Threads.NoCallStartsAThread passed under qemu" grep -qE 'Lv2Threads\.NoCallStartsAThread[ .]*Passed' "$work/ctest.txt"
fi

same_samples() {   # two WAV files
    python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from arm64_renders import read_wav_samples as r
sys.exit(0 if r(sys.argv[2])[2] == r(sys.argv[3])[2] else 1)' "$here" "$1" "$2"
}
"${emulator[@]}" "$unpacked/usr/bin/quellmar-render" "$work/renders/case00/in.wav" "$work/unpacked.wav" --width -1 --quiet \
    && same_samples "$work/unpacked.wav" "$work/renders/case00/out-arm64.wav"
check "the unpacked renderer renders the same samples as the build's" [ $? -eq 0 ]
package_seconds=$((SECONDS - start))

echo "arm64: cross build ${build_seconds} s, ctest under qemu ${ctest_seconds} s (${ctest_line:-no result})," \
     "bit identity ${renders_seconds} s ($(tail -n 1 "$work/renders.txt")), package ${package_seconds} s" \
     "(lintian $lintian_errors errors, $lintian_warnings warnings); $failures failed checks" | tee -a "$summary"
[ "$failures" -eq 0 ]
