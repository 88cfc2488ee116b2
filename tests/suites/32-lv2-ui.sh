#!/usr/bin/env bash
# The editor as an LV2 UI in a host that embeds X11 UIs (jalv.gtk3) on a virtual display, with
# audio running on JACK's dummy backend. Checks that the editor's window sits inside the host's
# window at 350 x 303 and looks exactly like the editor rendered in process; that the host's
# port values reach the knob; and that a click on the toggle switches `enabled` as the host
# sees it, shown by the plug-in's output; the last two for the plug-in under the earlier builds'
# URI too, whose editor has that plug-in's port indices. Takes about 15 s.
set -uo pipefail

root=${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${QUELLMAR_BUILD_DIR:-$root/build}
summary_file=${QUELLMAR_SUMMARY:-/dev/null}
lv2dir="$build/Quellmar_artefacts/Release/LV2"
renderer="$build/quellmar-editor-shot"
compare="$root/tests/suites/editor_window.py"
uri="https://tarnwick.audio/plugins/quellmar-2"
earlier_uri="https://tarnwick.audio/plugins/quellmar"

summary() { echo "lv2 ui: $*" | tee -a "$summary_file"; }
fail() { echo "FAILED: $*" >&2; summary "FAILED, $*"; exit 1; }

for tool in Xvfb xdotool xwd xwininfo python3 jalv.gtk3 jackd jack_wait jack_connect jack_rec jack_simple_client sox; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (bash scripts/install-deps.sh)"
done
[ -f "$lv2dir/Quellmar.lv2/manifest.ttl" ] || fail "no bundle in $lv2dir: build Quellmar_LV2 first"
[ -x "$renderer" ] || fail "no renderer at $renderer"

source "$(dirname "${BASH_SOURCE[0]}")/lib/background-processes.bash"

"$renderer" "$work" > /dev/null || fail "the in-process render failed"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
xdotool mousemove 1000 700

export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
export JACK_DEFAULT_SERVER="quellmar-lv2-ui-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.txt" 2>&1 &
pids+=($!)
jack_wait -w -t 10 > /dev/null 2>&1 || fail "the JACK dummy server did not start"
jack_simple_client sine > /dev/null 2>&1 &
pids+=($!)

export LV2_PATH="$lv2dir"
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"

grab() { xwd -root -silent > "$work/$1.xwd"; }
peak_right() { sox "$1" -n remix 2 stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }

# The plug-in's window: inside the host's top-level window "Quellmar" (or "Quellmar (earlier
# sessions)", the earlier URI's name), made by another X client
# (the editor's own connection) than the host's windows. Prints its size.
embedded_size() {
    xwininfo -root -tree | python3 -c '
import re, sys
top = None
for line in sys.stdin:
    m = re.match(r"(\s*)(0x[0-9a-f]+) (.*?)\s+(\d+)x(\d+)\+", line)
    if not m:
        continue
    depth, wid = len(m.group(1)), int(m.group(2), 16)
    if top is not None and depth <= top[0]:
        top = None
    if top is None and re.match(r"\"Quellmar( \(earlier sessions\))?\"", m.group(3)):
        top = (depth, wid)
    elif top is not None and (wid >> 21) != (top[1] >> 21):
        print("%sx%s" % (m.group(4), m.group(5)))
        sys.exit(0)
sys.exit(1)'
}

# start_jalv NAME URI OPTIONS...: starts jalv.gtk3 and waits until the editor is on the screen.
start_jalv() {
    local name=$1 plugin=$2; shift 2
    jalv.gtk3 -x --jack-name "$name" "$@" "$plugin" > "$work/jalv-$name.txt" 2>&1 &
    jalv_pid=$!
    pids+=($jalv_pid)
    size=""
    for _ in $(seq 60); do
        sleep 0.5
        kill -0 "$jalv_pid" 2> /dev/null || fail "jalv.gtk3 exited early: $(tail -3 "$work/jalv-$name.txt")"
        size=$(embedded_size) && break
    done
    [ -n "$size" ] || fail "no editor window inside jalv.gtk3's window"
    sleep 1   # the first paint
}

stop_jalv() {
    kill -INT "$jalv_pid" 2> /dev/null
    for _ in $(seq 50); do kill -0 "$jalv_pid" 2> /dev/null || break; sleep 0.1; done
    if kill -0 "$jalv_pid" 2> /dev/null; then
        kill -9 "$jalv_pid"
        fail "jalv.gtk3 did not close with the editor open"
    fi
}

#---------------------------------------------------------------------------------------------------
# 1. At the default values: the window inside the host's, 350 x 303, pixel for pixel the editor.
start_jalv quellmar-ui-1 "$uri"
[ "$size" = 350x303 ] || fail "the editor window inside the host's is $size, not 350x303"
grab default
origin=$(python3 "$compare" locate "$work/editor.pam" "$work/default.xwd") || fail "the editor was not found on the screen"
read -r ox oy <<< "$origin"
verdict=$(python3 "$compare" compare "$work/editor.pam" "$work/default.xwd" "$ox" "$oy") \
    || fail "the editor in jalv.gtk3 differs from the in-process render: $verdict"
stop_jalv
echo "default: editor window $size at ($ox, $oy), $verdict"

#---------------------------------------------------------------------------------------------------
# 2. The host sets width 1.0 before the UI opens: the knob shows it (the knob differs from the
#    default picture, everything else does not). A sine goes into the left input only, so the
#    right output carries signal while the effect is on and is silent once a click on the toggle
#    has switched the host's `enabled` port off. Both URIs: their editors write and follow ports
#    at different indices.
knob="133 131 84 84"
peaks=()
for plugin in "$uri" "$earlier_uri"; do
    name="quellmar-ui-${#peaks[@]}-wide"
    start_jalv "$name" "$plugin" -c width=1.0
    [ "$size" = 350x303 ] || fail "$plugin: the editor window inside the host's is $size, not 350x303"
    grab wide
    # shellcheck disable=SC2086
    python3 "$compare" compare "$work/editor.pam" "$work/wide.xwd" "$ox" "$oy" $knob > /dev/null \
        || fail "$plugin: outside the knob, the editor at width 1.0 differs from the default picture"
    python3 "$compare" compare "$work/editor.pam" "$work/wide.xwd" "$ox" "$oy" > /dev/null \
        && fail "$plugin: the knob does not show the host's width 1.0"

    jack_connect sine:output1 "$name:audio_in_1" || fail "could not connect the sine to the plug-in"
    sleep 0.3
    jack_rec -f "$work/on.wav" -d 1 "$name:audio_out_1" "$name:audio_out_2" > /dev/null 2>&1
    # A user's click: the pointer arrives, rests, presses and lets go; the host's idle calls (30 a
    # second) deliver each step to the editor.
    xdotool mousemove --sync $((ox + 320)) $((oy + 115))
    sleep 0.3
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.3
    jack_rec -f "$work/off.wav" -d 1 "$name:audio_out_1" "$name:audio_out_2" > /dev/null 2>&1
    on=$(peak_right "$work/on.wav") off=$(peak_right "$work/off.wav")
    awk -v on="$on" -v off="$off" 'BEGIN { exit !(on > 0.05 && off == 0) }' \
        || fail "$plugin: right output peak $on before the click on the toggle and $off after it"
    stop_jalv
    xdotool mousemove 1000 700
    peaks+=("$on -> $off")
done

summary "ok (editor window 350x303 inside jalv.gtk3's, identical to the in-process render; host width 1.0 shown by the knob; a click on the toggle switched enabled off: right output peak ${peaks[0]}; the same under the earlier URI: ${peaks[1]})"
