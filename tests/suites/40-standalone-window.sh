#!/usr/bin/env bash
# Opens the Standalone build on a virtual X display and checks its window against the
# editor as rendered in process: the editor's area must match pixel for pixel (only the
# window's own title and notification bars lie outside it). Then rests the pointer on the
# knob and checks that its tooltip waits about two seconds before it shows.
# Takes about 15 s.
set -uo pipefail

root=${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${QUELLMAR_BUILD_DIR:-$root/build}
summary_file=${QUELLMAR_SUMMARY:-/dev/null}
app="$build/Quellmar_artefacts/Release/Standalone/Quellmar"
renderer="$build/quellmar-editor-shot"
compare="$root/tests/suites/editor_window.py"

summary() { echo "standalone window: $*" >> "$summary_file"; }
fail() { echo "FAILED: $*" >&2; summary "FAILED, $*"; exit 1; }

for tool in Xvfb xdotool xwd python3; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/packages/editor.txt)"
done
[ -x "$app" ] || fail "no Standalone build at $app"
[ -x "$renderer" ] || fail "no renderer at $renderer"

work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null && wait "$app_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$renderer" "$work" || fail "the in-process render failed"

# Xvfb picks a free display itself, so parallel runs on one machine do not collide.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"

# Keep the pointer off the window: hover repaints and tooltips would change the picture.
xdotool mousemove 0 0

mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$app" > "$work/app.log" 2>&1 &
app_pid=$!

grab() { xwd -root -silent > "$work/$1.xwd"; }

# Wait for the window to be mapped and painted, then find the editor in it.
origin=""
for _ in $(seq 60); do
    sleep 0.5
    kill -0 "$app_pid" 2> /dev/null || fail "the Standalone exited early: $(tail -3 "$work/app.log")"
    grab screen
    origin=$(python3 "$compare" locate "$work/editor.pam" "$work/screen.xwd") && break
done
[ -n "$origin" ] || fail "the editor was not found on the screen"
read -r ox oy <<< "$origin"

verdict=$(python3 "$compare" compare "$work/editor.pam" "$work/screen.xwd" "$ox" "$oy") \
    || fail "window differs from the in-process render: $verdict"
echo "editor at ($ox, $oy) on screen: $verdict"

# Tooltip: rest on the knob. The knob's own area is left out, because entering it repaints
# the knob; a tooltip spills far beyond it.
knob="133 131 84 84"
xdotool mousemove $((ox + 175)) $((oy + 173))
rested=$(date +%s%N)
sleep 1
grab early
# shellcheck disable=SC2086
python3 "$compare" compare "$work/editor.pam" "$work/early.xwd" "$ox" "$oy" $knob > /dev/null \
    || fail "a tooltip showed within a second of resting on the knob"

# Each grab is timed as it is taken, so the tooltip showed between the last grab without
# it and the first grab with it.
ms_since_rest() { echo $(( ($(date +%s%N) - rested) / 1000000 )); }
last_without=$(ms_since_rest) first_with=""
for _ in $(seq 60); do
    sleep 0.1
    taken=$(ms_since_rest)
    grab late
    # shellcheck disable=SC2086
    if python3 "$compare" compare "$work/editor.pam" "$work/late.xwd" "$ox" "$oy" $knob > /dev/null; then
        last_without=$taken
    else
        first_with=$taken
        break
    fi
done
[ -n "$first_with" ] || fail "no tooltip within about 10 s of resting on the knob"
echo "knob tooltip showed between $last_without and $first_with ms after the pointer came to rest"

summary "editor found at ($ox, $oy), identical to the in-process render (${verdict%% (*}); knob tooltip showed $last_without-$first_with ms after resting"
