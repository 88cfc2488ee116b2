#!/usr/bin/env bash
# The built LV2 bundle in real LV2 tools and hosts: its Turtle checked by lv2_validate, the plug-in
# seen by lilv's tools, and jalv running it on a JACK dummy backend with width set through the host,
# its output recorded to show the setting arrived. Appends one line per check to $QUELLMAR_SUMMARY.
# Takes about 15 s.
set -uo pipefail

root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
build="${QUELLMAR_BUILD_DIR:-$root/build}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
lv2dir="$build/Quellmar_artefacts/Release/LV2"
bundle="$lv2dir/Quellmar.lv2"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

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
# 1. lv2_validate. The framework writes the Turtle; the findings it is known to produce are listed
#    here by message and property, and anything else counts as ours.
framework_findings=(
    'Subject not in domain <http://usefulinc.com/ns/doap#Project>\|[^|]*\|http://usefulinc.com/ns/doap#(maintainer|release)\|'
    'Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData>\|[^|]*:UI\|http://lv2plug.in/ns/lv2core#extensionData\|http://lv2plug.in/ns/extensions/ui#noUserResize$'
    'Object not in range <http://lv2plug.in/ns/lv2core#Feature>\|[^|]*:UI\|http://lv2plug.in/ns/lv2core#optionalFeature\|http://lv2plug.in/ns/ext/options#interface$'
    'Subject not in domain <http://lv2plug.in/ns/lv2core#Port>\|[^|]*:enabled\|http://lv2plug.in/ns/lv2core#portProperty\|'
    '(Use of undefined property|Property <[^>]*:Program> has no label)\|[^|]*\|[^|]*:Program\|'
)
lv2_validate "$bundle"/*.ttl > "$work/validate.txt" 2>&1
# One line per finding: message|subject|predicate|object.
awk '/^error:/ { if (r != "") print r; r = substr($0, 8); next }
     /^[ \t]+[^ \t]/ { sub(/^[ \t]+/, ""); r = r "|" $0 }
     END { if (r != "") print r }' "$work/validate.txt" > "$work/findings.txt"
total=$(grep -c . "$work/findings.txt")
ours=$(grep -v -E -f <(printf '%s\n' "${framework_findings[@]}") "$work/findings.txt")
if ! grep -q "^Found [0-9]* errors" "$work/validate.txt"; then
    cat "$work/validate.txt"
    report "lv2_validate" FAILED "no verdict in its output"
elif [ "$(sed -n 's/^Found \([0-9]*\) errors.*/\1/p' "$work/validate.txt")" -ne "$total" ]; then
    cat "$work/validate.txt"
    report "lv2_validate" FAILED "could not read all its findings"
elif [ -n "$ours" ]; then
    echo "lv2_validate findings not known to come from the framework:"
    echo "$ours"
    report "lv2_validate" FAILED "$(echo "$ours" | grep -c .) of $total findings are ours"
else
    report "lv2_validate" ok "$total findings, all in the framework's generated Turtle"
fi

#---------------------------------------------------------------------------------------------------
# 2. lilv's tools see exactly our plug-in, its stereo audio ports and its two parameters.
uri=$(lv2ls)
if [ "$(echo "$uri" | grep -c .)" -ne 1 ]; then
    report "lv2ls" FAILED "expected one plug-in in $lv2dir, got: $uri"
else
    report "lv2ls" ok "$uri"
fi

lv2info "$uri" > "$work/info.txt" 2>&1
info_problems=()
grep -q "Name: *Quellmar$" "$work/info.txt" || info_problems+=("name")
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -q "Symbol: *$symbol$" "$work/info.txt" || info_problems+=("port $symbol")
done
[ "$(grep -c 'lv2core#AudioPort' "$work/info.txt")" -eq 4 ] || info_problems+=("audio port count")
# The two parameters are patch properties, which lv2info does not list: read them from the Turtle.
writable=$(sordi "$bundle/dsp.ttl" 2> /dev/null | grep 'ext/patch#writable' | sed 's/.*<\(.*\)> \.$/\1/' | sort | tr '\n' ' ')
[ "$writable" = "$uri:enabled $uri:width " ] || info_problems+=("writable parameters: $writable")
if [ ${#info_problems[@]} -eq 0 ]; then
    report "lv2info" ok "name, 2 audio inputs, 2 audio outputs, parameters width and enabled"
else
    cat "$work/info.txt"
    report "lv2info" FAILED "${info_problems[*]}"
fi


#---------------------------------------------------------------------------------------------------
# 3. jalv on a JACK dummy backend. A sine goes into the left input only, so the right output is
#    silent at neutral width and carries signal once width is set. The framework exposes the
#    parameters as LV2 patch properties, not control ports: jalv's console sets only ports, and
#    jalv 1.6 applies "-c" property values only when it shows a plug-in window. So width reaches
#    the plug-in the way a host restores any saved setting: a state jalv loads with "-l".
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

# A saved plug-in state with width 1.0 and the effect on: our blob, in the framework's base64,
# under the key the framework's LV2 client reads.
mkdir -p "$work/wide-state"
python3 - "$uri" > "$work/wide-state/state.ttl" << 'PYTHON'
import sys
uri = sys.argv[1]
xml = b'<?xml version="1.0" encoding="UTF-8"?> <Parameters><PARAM id="enabled" value="1.0"/><PARAM id="width" value="1.0"/></Parameters>'
blob = b"VC2!" + len(xml).to_bytes(4, "little") + xml + b"\0"
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
bits = int.from_bytes(blob, "little")
text = "%d." % len(blob) + "".join(table[(bits >> (6 * i)) & 63] for i in range((len(blob) * 8 + 5) // 6))
print("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .")
print("@prefix pset: <http://lv2plug.in/ns/ext/presets#> .")
print("@prefix state: <http://lv2plug.in/ns/ext/state#> .")
print("<> a pset:Preset ; lv2:appliesTo <%s> ;" % uri)
print('    state:state [ <%s:StateString> "%s" ] .' % (uri, text))
PYTHON

peak() {    # peak FILE CHANNEL
    sox "$1" -n remix "$2" stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}

# run_jalv NAME JALV-OPTIONS...: runs jalv, records its outputs for a second, switches the host's
# bypass port on through jalv's console and records again, then closes the console. Prints the
# left and right peaks of the first recording and the right peak of the second; returns non-zero
# unless jalv stayed up and exited 0.
run_jalv() {
    local name=$1; shift
    local log="$work/jalv-$name.txt"
    mkfifo "$work/stdin-$name"
    jalv -n "$name" -x "$@" "$uri" < "$work/stdin-$name" > "$log" 2>&1 &
    local pid=$!
    exec 3> "$work/stdin-$name"

    local connected=0
    for _ in $(seq 50); do
        if jack_connect sine:output1 "$name:audio_in_1" 2> /dev/null; then connected=1; break; fi
        sleep 0.1
    done
    if [ $connected -eq 1 ]; then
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

if ! neutral=$(run_jalv neutral); then
    report "jalv" FAILED "run at neutral width"
elif ! wide=$(run_jalv wide -l "$work/wide-state"); then
    report "jalv" FAILED "run with a loaded state of width 1.0"
elif ! console=$(run_jalv console -c quellmar_width=1.0); then
    report "jalv" FAILED "run with -c quellmar_width=1.0"
else
    read -r _ neutral_right _ <<< "$neutral"
    read -r wide_left wide_right wide_bypassed <<< "$wide"
    read -r _ console_right _ <<< "$console"
    # Input (x, 0): neutral width passes it untouched, so the right output stays silent. At full
    # width the side is scaled by 1.95: left 1.475 x, right -0.475 x, a peak ratio of 0.322. The
    # host's bypass passes the input untouched again.
    if awk -v n="$neutral_right" -v l="$wide_left" -v r="$wide_right" -v b="$wide_bypassed" \
           'BEGIN { exit !(n == 0 && l > 0 && r / l > 0.31 && r / l < 0.335 && b == 0) }'; then
        report "jalv" ok "3 runs up and closed cleanly; right/left peaks $neutral_right at width 0, $wide_right/$wide_left at width 1 from a loaded state, right $wide_bypassed with the host's bypass, $console_right after -c quellmar_width=1.0 (jalv's console does not pass it on)"
    else
        report "jalv" FAILED "right/left peaks: width 0 right $neutral_right, width 1 $wide_right/$wide_left, bypassed right $wide_bypassed"
    fi
fi

exit $failed
