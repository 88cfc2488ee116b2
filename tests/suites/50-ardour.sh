#!/usr/bin/env bash
# Round trip through a real DAW, without a display: Ardour's headless Lua session tool builds a
# session with the plug-in on two stereo tracks, renders a test signal through it under
# automation and under fixed control values, saves, and a second Ardour process reopens the
# session, renders again and bypasses a plug-in with Ardour's own bypass. Run once for the VST3
# and once for the LV2 of the build; the analysis (check_round_trip.py) judges the rendered
# audio, the switch-off crossfade and the values Ardour's controls show. Last, a session saved
# with the earlier LV2 build is opened with this one and must play its saved settings.
#
# Everything Ardour writes stays in the build folder: it gets a private home and cache.
set -uo pipefail

root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
build="${QUELLMAR_BUILD_DIR:-$root/build}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
here="$root/tests/ardour"
artefacts="$build/Quellmar_artefacts/Release"
work="$build/ardour-roundtrip"

ardour_lua=ardour7-lua
ardour_lib=/usr/lib/ardour7
host_timeout=300

if ! command -v "$ardour_lua" > /dev/null; then
    echo "$ardour_lua is missing: install the packages in scripts/packages/ardour.txt"
    echo "ardour round trip: FAILED, Ardour is not installed" >> "$summary"
    exit 1
fi

for bundle in "$artefacts/VST3/Quellmar.vst3" "$artefacts/LV2/Quellmar.lv2"; do
    if [ ! -e "$bundle" ]; then
        echo "missing $bundle: build the Quellmar_VST3 and Quellmar_LV2 targets first"
        echo "ardour round trip: FAILED, plug-in not built" >> "$summary"
        exit 1
    fi
done

rm -rf "$work"
mkdir -p "$work/home/.config/ardour7/scripts" "$work/home/.cache"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share"
# Only our build is on the plug-in search paths.
export LV2_PATH="$artefacts/LV2" VST3_PATH="$artefacts/VST3"
# The signal generator is a Lua DSP script, found in the private configuration folder.
cp "$here/test_signal.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# Ardour lists only VST3 plug-ins that its scanner has indexed; the scanner writes the index
# into the (private) cache, as Ardour's own "scan for plug-ins" does. Ardour trusts an index
# only if it is dated a whole second after the module, so a module linked this very second waits.
module="$artefacts/VST3/Quellmar.vst3/Contents/x86_64-linux/Quellmar.so"
while [ "$(date +%s)" -le "$(stat -c %Y "$module")" ]; do sleep 0.2; done
if ! LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -q "$artefacts/VST3/Quellmar.vst3" \
        > "$work/vst3-scan.log" 2>&1; then
    cat "$work/vst3-scan.log"
    echo "ardour round trip: FAILED, Ardour's VST3 scanner did not index the plug-in" >> "$summary"
    exit 1
fi

host() {
    local log=$1; shift
    if ! timeout "$host_timeout" "$ardour_lua" "$@" > "$log" 2>&1; then
        echo "Ardour failed: $*"
        tail -n 30 "$log"
        return 1
    fi
}

version=$("$ardour_lua" --version 2>&1 | sed -n '1s/.*version \([0-9.]*\).*/\1/p')

status=0
for format in vst3 lv2; do
    start=$SECONDS
    dir="$work/$format"
    report="$dir/report.txt"
    mkdir -p "$dir"
    : > "$report"
    label=$(echo "$format" | tr '[:lower:]' '[:upper:]')
    echo "--- Ardour with the $label: new session, automation, fixed values, save"

    ok=1
    host "$dir/make.log" "$here/make_session.lua" "$here/session_lib.lua" "$format" "$dir/session" roundtrip "$report" || ok=0
    if [ $ok -eq 1 ]; then
        echo "--- Ardour with the $label: reopen in a new process"
        host "$dir/reopen.log" "$here/reopen_session.lua" "$here/session_lib.lua" "$format" "$dir/session" roundtrip "$report" || ok=0
    fi

    python3 "$here/check_round_trip.py" "$report" "$format" > "$dir/checks.txt"
    checks_ok=$?
    grep -v '^ok ' "$dir/checks.txt"
    result=$(tail -n 1 "$dir/checks.txt")
    if [ $ok -eq 1 ] && [ "$checks_ok" -eq 0 ]; then
        line="ardour ${version:-7} $label: ${result#*: } ($((SECONDS - start)) s)"
    else
        line="ardour ${version:-7} $label: FAILED, ${result#*: }"
        status=1
    fi
    echo "$line" >> "$summary"
done

#---------------------------------------------------------------------------------------------------
# A session saved with the earlier LV2 build (the framework's client, same URI), kept as a fixture
# (tests/lv2/earlier-build/ardour-session, made as HOW.md there says), opened with this build.
start=SECONDS
dir="$work/lv2-earlier"
mkdir -p "$dir"
cp -r "$root/tests/lv2/earlier-build/ardour-session" "$dir/session"
echo "--- Ardour with the LV2: a session saved with the earlier build"
ok=1
host "$dir/reopen.log" "$here/reopen_earlier_session.lua" "$here/session_lib.lua" "$dir/session" earlier "$dir/report.txt" || ok=0
python3 "$here/check_earlier_session.py" "$dir/report.txt" > "$dir/checks.txt"
checks_ok=$?
grep -v '^ok ' "$dir/checks.txt"
result=$(tail -n 1 "$dir/checks.txt")
if [ $ok -eq 1 ] && [ "$checks_ok" -eq 0 ]; then
    echo "ardour ${version:-7} LV2, session of the earlier build: ${result#*: } ($((SECONDS - start)) s)" >> "$summary"
else
    echo "ardour ${version:-7} LV2, session of the earlier build: FAILED, ${result#*: }" >> "$summary"
    status=1
fi

exit $status
