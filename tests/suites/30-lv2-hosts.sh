#!/usr/bin/env bash
# The built LV2 bundle in real LV2 tools and hosts: its Turtle checked by lv2_validate, the plug-in
# seen by lilv's tools, and jalv running it on a JACK dummy backend with width set through the host,
# its output recorded to show the settings arrived through control ports, console and saved state.
# Takes about 15 s.
set -uo pipefail

root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
build="${QUELLMAR_BUILD_DIR:-$root/build}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
lv2dir="$build/Quellmar_artefacts/Release/LV2"
bundle="$lv2dir/Quellmar.lv2"

source "$(dirname "${BASH_SOURCE[0]}")/lib/background-processes.bash"

failed=0
report() {    # report NAME STATUS DETAIL
    echo "lv2 hosts: $1: $2${3:+ ($3)}" | tee -a "$summary"
    [ "$2" = ok ] || failed=1
}

for tool in lv2_validate sordi lv2ls lv2info jalv jackd jack_connect jack_rec jack_simple_client jack_wait sox; do
    command -v "$tool" > /dev/null || { report tools FAILED "$tool missing: bash scripts/install-deps.sh"; exit 1; }
done
[ -f "$bundle/manifest.ttl" ] || { report bundle FAILED "no $bundle: build Quellmar_LV2 first"; exit 1; }

# Only the build's bundle is visible to the tools below, never an installed copy.
export LV2_PATH="$lv2dir"

#---------------------------------------------------------------------------------------------------
# 1. lv2_validate finds no error in the Turtle the build writes.
lv2_validate "$bundle"/*.ttl > "$work/validate.txt" 2>&1
if grep -q "^Found 0 errors" "$work/validate.txt"; then
    report "lv2_validate" ok "$(grep '^Found' "$work/validate.txt")"
else
    cat "$work/validate.txt"
    report "lv2_validate" FAILED "$(grep '^Found' "$work/validate.txt" || echo 'no verdict in its output')"
fi

#---------------------------------------------------------------------------------------------------
# 2. lilv's tools see exactly our plug-in (and the same one under the earlier builds' URI, for
#    their sessions), its stereo audio ports and its two control ports.
uri="https://tarnwick.audio/plugins/quellmar-2"
earlier_uri="https://tarnwick.audio/plugins/quellmar"
listed=$(lv2ls | sort | paste -sd ' ')
if [ "$listed" != "$earlier_uri $uri" ]; then
    report "lv2ls" FAILED "expected $uri and $earlier_uri in $lv2dir, got: $listed"
else
    report "lv2ls" ok "$listed"
fi

lv2info "$uri" > "$work/info.txt" 2>&1
info_problems=()
grep -q "Name: *Quellmar$" "$work/info.txt" || info_problems+=("name")
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2 width enabled; do
    grep -q "Symbol: *$symbol$" "$work/info.txt" || info_problems+=("port $symbol")
done
[ "$(grep -c 'lv2core#AudioPort' "$work/info.txt")" -eq 4 ] || info_problems+=("audio port count")
[ "$(grep -c 'lv2core#ControlPort' "$work/info.txt")" -eq 2 ] || info_problems+=("control port count")
# Port blocks: width from -1 to 1, default 0; enabled designated lv2:enabled, toggled, default 1.
awk '/Symbol:/ { s = $2 } /Minimum:/ { min[s] = $2 } /Maximum:/ { max[s] = $2 } /Default:/ { def[s] = $2 }
     /Designation:/ { des[s] = $2 } /Properties:/ { inprop = 1 } NF == 0 { inprop = 0 } inprop { prop[s] = prop[s] " " $NF }
     END { exit !(min["width"] == -1 && max["width"] == 1 && def["width"] == 0 &&
                  des["enabled"] ~ /lv2core#enabled$/ && prop["enabled"] ~ /lv2core#toggled( |$)/ && def["enabled"] == 1) }' \
    "$work/info.txt" || info_problems+=("control port ranges, default or designation")
grep -q "Required Features" "$work/info.txt" && info_problems+=("required features")
if [ ${#info_problems[@]} -eq 0 ]; then
    report "lv2info" ok "name, 2 audio inputs, 2 audio outputs, control ports width (-1..1) and enabled (lv2:enabled, toggled), no required feature"
else
    cat "$work/info.txt"
    report "lv2info" FAILED "${info_problems[*]}"
fi


#---------------------------------------------------------------------------------------------------
# 3. jalv on a JACK dummy backend. A sine goes into the left input only, so the right output is
#    silent at neutral width and carries signal once width is set: by jalv's "-c width=1.0", by
#    its console while running ("width = 1"), and by a saved state it loads with "-l" (a state
#    the framework's LV2 client wrote, which sessions still hold).
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
export JACK_DEFAULT_SERVER="quellmar-lv2-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.txt" 2>&1 &
pids+=($!)
if ! jack_wait -w -t 10 > /dev/null 2>&1; then
    cat "$work/jackd.txt"
    report "jackd dummy" FAILED "server did not start"
    exit 1
fi

jack_simple_client sine > /dev/null 2>&1 &
pids+=($!)

# States the earlier build (the framework's LV2 client, same URI) saved, kept as fixtures (made as
# tests/lv2/earlier-build/HOW.md says): width 1.0 switched on, and width 0.7 switched off.
earlier_states="$root/tests/lv2/earlier-build/jalv-states"

peak() {    # peak FILE CHANNEL
    sox "$1" -n remix "$2" stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}

# run_jalv NAME COMMAND JALV-OPTIONS...: runs jalv (on $plugin_uri if set, else $uri), sends COMMAND (if any) to its console, records
# its outputs for a second, switches the host's bypass port on through jalv's console and records
# again, then closes the console. Prints the left and right peaks of the first recording and the
# right peak of the second; returns non-zero unless jalv stayed up and exited 0.
run_jalv() {
    local name=$1 command=$2; shift 2
    local log="$work/jalv-$name.txt"
    mkfifo "$work/stdin-$name"
    jalv -n "$name" -x "$@" "${plugin_uri:-$uri}" < "$work/stdin-$name" > "$log" 2>&1 &
    local pid=$!
    exec 3> "$work/stdin-$name"

    local connected=0
    for _ in $(seq 50); do
        if jack_connect sine:output1 "$name:audio_in_1" 2> /dev/null; then connected=1; break; fi
        sleep 0.1
    done
    if [ $connected -eq 1 ]; then
        [ -n "$command" ] && echo "$command" >&3
        sleep 0.2
        jack_rec -f "$work/$name-on.wav" -d 1 "$name:audio_out_1" "$name:audio_out_2" > /dev/null 2>&1
        echo "enabled = 0" >&3
        sleep 0.2
        jack_rec -f "$work/$name-bypassed.wav" -d 1 "$name:audio_out_1" "$name:audio_out_2" > /dev/null 2>&1
        echo "enabled = 1" >&3
        sleep 0.2
    fi

    local alive=0
    kill -0 "$pid" 2> /dev/null && alive=1
    exec 3>&-
    local status=timeout
    for _ in $(seq 50); do
        if ! kill -0 "$pid" 2> /dev/null; then wait "$pid"; status=$?; break; fi
        sleep 0.1
    done
    [ "$status" = timeout ] && kill "$pid" 2> /dev/null

    if [ $connected -ne 1 ] || [ $alive -ne 1 ] || [ "$status" != 0 ] || grep -q "^error" "$log"; then
        echo "jalv $name: connected=$connected alive=$alive exit=$status" >&2
        cat "$log" >&2
        return 1
    fi
    echo "$(peak "$work/$name-on.wav" 1) $(peak "$work/$name-on.wav" 2) $(peak "$work/$name-bypassed.wav" 2)"
}

if ! neutral=$(run_jalv neutral ""); then
    report "jalv" FAILED "run at neutral width"
elif ! wide=$(plugin_uri=$earlier_uri run_jalv wide "" -l "$earlier_states/wide-on"); then
    report "jalv" FAILED "run with the earlier build's saved state of width 1.0"
elif ! off=$(plugin_uri=$earlier_uri run_jalv off "" -l "$earlier_states/wide-off"); then
    report "jalv" FAILED "run with the earlier build's saved state of width 0.7, switched off"
elif ! offon=$(plugin_uri=$earlier_uri run_jalv offon "enabled = 1" -l "$earlier_states/wide-off"); then
    report "jalv" FAILED "run with the earlier build's saved state of width 0.7, switched on through the console"
elif ! option=$(run_jalv option "" -c width=1.0); then
    report "jalv" FAILED "run with -c width=1.0"
elif ! console=$(run_jalv console "width = 1"); then
    report "jalv" FAILED "run with 'width = 1' typed into its console"
else
    read -r _ neutral_right _ <<< "$neutral"
    read -r wide_left wide_right wide_bypassed <<< "$wide"
    read -r _ off_right _ <<< "$off"
    read -r offon_left offon_right _ <<< "$offon"
    read -r option_left option_right _ <<< "$option"
    read -r console_left console_right console_bypassed <<< "$console"
    # Input (x, 0): neutral width passes it untouched, so the right output stays silent. At full
    # width the side is scaled by 1.95: left 1.475 x, right -0.475 x, a peak ratio of 0.322. The
    # host's bypass (the lv2:enabled port) passes the input untouched again.
    law() { awk -v l="$1" -v r="$2" 'BEGIN { exit !(l > 0 && r / l > 0.31 && r / l < 0.335) }'; }
    # At width 0.7 the side is scaled by 1.5495: left 1.27475 x, right -0.27475 x, a ratio of 0.2155.
    law07() { awk -v l="$1" -v r="$2" 'BEGIN { exit !(l > 0 && r / l > 0.205 && r / l < 0.226) }'; }
    if [ "$neutral_right" = 0.000000 ] && law "$wide_left" "$wide_right" && law "$option_left" "$option_right" \
       && law "$console_left" "$console_right" && [ "$wide_bypassed" = 0.000000 ] && [ "$console_bypassed" = 0.000000 ] && [ "$off_right" = 0.000000 ] && law07 "$offon_left" "$offon_right"; then
        report "jalv" ok "6 runs up and closed cleanly; right/left peaks: $neutral_right at width 0, $option_right/$option_left with -c width=1.0, $console_right/$console_left after 'width = 1' on the console, $wide_right/$wide_left from the earlier build's saved state, right $off_right from its saved state switched off, $offon_right/$offon_left once switched on (width 0.7); right $console_bypassed with the host's bypass"
    else
        report "jalv" FAILED "right/left peaks: width 0 right $neutral_right, -c $option_right/$option_left, console $console_right/$console_left, state $wide_right/$wide_left, state switched off right $off_right, then on $offon_right/$offon_left, bypassed right $wide_bypassed/$console_bypassed"
    fi
fi

exit $failed
