#!/usr/bin/env bash
# The Debian package: builds quellmar_<version>_<arch>.deb with scripts/package.sh, checks it with
# lintian (no errors; warnings are printed), checks its contents and that apt can resolve its
# dependencies, then unpacks it into a temporary root and runs the hosted tests on the unpacked
# VST3 and LV2, the export check on the unpacked VST3 and a render with the unpacked renderer.
# About a minute and a half when the build is current (lintian takes most of it).
set -uo pipefail
root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
build="${QUELLMAR_BUILD_DIR:-$root/build}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"

failures=0
source "$(dirname "$0")/lib/package-checks.bash"
check() {   # name, command...
    local name=$1; shift
    if "$@"; then echo "ok: $name"; else echo "FAILED: $name"; failures=$((failures + 1)); fi
}

deb=$(QUELLMAR_BUILD_DIR="$build" bash "$root/scripts/package.sh" | tail -n 1)
if [ ! -f "$deb" ]; then
    echo "debian package: build FAILED" | tee -a "$summary"
    exit 1
fi
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

#==============================================================================
# lintian (errors fail, warnings are printed) and what it holds; then what it needs.
check_package_lintian_and_contents "$deb" x86_64-linux

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
check "dependencies name the C++ runtime and the X11 libraries" \
    bash -c '[[ "$1" == *libstdc++6* && "$1" == *libx11-6* && "$1" == *libc6* ]]' _ "$depends"
# A dry run of the install: apt resolves every dependency from the archive it knows.
check "apt can install it (dry run)" bash -c 'apt-get install --simulate "$1" > "$2/apt.txt" 2>&1 || { cat "$2/apt.txt"; false; }' _ "$deb" "$work"

#==============================================================================
# The unpacked plug-ins, loaded as a host loads them.
unpacked="$work/root"
dpkg-deb -x "$deb" "$unpacked"
QUELLMAR_VST3_BUNDLE="$unpacked/usr/lib/vst3/Quellmar.vst3" \
QUELLMAR_LV2_BUNDLE="$unpacked/usr/lib/lv2/Quellmar.lv2" \
    "$build/QuellmarHostTests" --gtest_filter='-*Editor*' --gtest_brief=1 > "$work/host.txt" 2>&1
host_status=$?
tail -n 5 "$work/host.txt"
hosted=$(grep -oE 'PASSED  \] [0-9]+' "$work/host.txt" | grep -oE '[0-9]+$')
check "hosted tests on the unpacked VST3 and LV2: ${hosted:-?} passed" [ "$host_status" -eq 0 ]

check "the unpacked VST3 exports only its entry points" \
    cmake -DNM=nm -DBINARY="$unpacked/usr/lib/vst3/Quellmar.vst3/Contents/x86_64-linux/Quellmar.so" \
          "-DALLOWED=GetPluginFactory|ModuleEntry|ModuleExit" -P "$root/cmake/scripts/CheckExports.cmake"

sox -q -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth 0.2 sine 440 sine 660
check "the unpacked renderer renders" "$unpacked/usr/bin/quellmar-render" "$work/in.wav" "$work/out.wav" --width 0.5

echo "debian package: $(basename "$deb"); lintian $lintian_errors errors, $lintian_warnings warnings;" \
     "hosted tests on the unpacked plug-ins ${hosted:-?} passed; $failures failed checks" | tee -a "$summary"
[ "$failures" -eq 0 ]
