#!/usr/bin/env bash
# lv2lint, the LV2 community's plug-in linter, on the built bundle as a packager runs it
# (`-Mpack -Swarn`): it must finish, report no FAIL, and every warning it gives must be one the
# README's LV2 host notes name with its reason (lines "lv2lint warning `NAME`"), no more and no
# fewer. Debian 12 has no lv2lint: it is built from the source beside the repository
# (../shared/tools/build-lv2lint.sh) into the build folder, once per source tarball.
# A few seconds once built; building it takes about 30 s.
set -uo pipefail

root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
build="${QUELLMAR_BUILD_DIR:-$root/build}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
tools="${QUELLMAR_SHARED_TOOLS:-$root/../shared/tools}"
bundle="$build/Quellmar_artefacts/Release/LV2/Quellmar.lv2"
# The plug-in, and the same one under the earlier builds' URI.
uris=(https://tarnwick.audio/plugins/quellmar-2 https://tarnwick.audio/plugins/quellmar)
prefix="$build/lv2lint"
lint_timeout=120

report() {    # report STATUS DETAIL
    echo "lv2lint: $1${2:+ ($2)}" | tee -a "$summary"
}

[ -f "$bundle/manifest.ttl" ] || { report FAILED "no $bundle: build Quellmar_LV2 first"; exit 1; }
tarball=$(ls "$tools"/lv2lint-*.tar.gz 2> /dev/null | head -n 1)
[ -n "$tarball" ] && [ -f "$tools/build-lv2lint.sh" ] \
    || { report FAILED "no lv2lint source in $tools (set QUELLMAR_SHARED_TOOLS)"; exit 1; }

# Built once per tarball: the stamp holds the checksum of the tarball it was built from.
start=$SECONDS
stamp="$prefix/built-from.sha256"
checksum=$(sha256sum "$tarball" | cut -d ' ' -f 1)
if [ ! -x "$prefix/bin/lv2lint" ] || [ "$(cat "$stamp" 2> /dev/null)" != "$checksum" ]; then
    rm -rf "$prefix"
    if ! bash "$tools/build-lv2lint.sh" "$prefix" > /dev/null; then
        tail -n 30 "$prefix/build.log"
        report FAILED "building lv2lint failed: see $prefix/build.log"
        exit 1
    fi
    echo "$checksum" > "$stamp"
fi
build_seconds=$((SECONDS - start))

# The build's bundle (-I) and the system's LV2 specifications, never an installed copy of ours.
# Under a display (a virtual one when none is set) lv2lint opens the editor too.
start=$SECONDS
output="$build/lv2lint.txt"
LV2_PATH=/usr/lib/lv2 timeout "$lint_timeout" bash "$root/tests/host/with-display.sh" \
    "$prefix/bin/lv2lint" -Mpack -Swarn -I "$bundle/" "${uris[@]}" > "$output" 2>&1
status=$?
run_seconds=$((SECONDS - start))
cat "$output"

if [ "$status" -eq 124 ]; then
    report FAILED "did not finish within $lint_timeout s"
    exit 1
fi

fails=$(grep -E '^\s*\[FAIL\]' "$output" | sed -E 's/^\s*\[FAIL\]\s*//' | sort -u)
seen=$(grep -E '^\s*\[WARN\]' "$output" | sed -E 's/^\s*\[WARN\]\s*//' | sort -u)
named=$(grep -oE 'lv2lint warning `[^`]+`' "$root/README.md" | sed -E 's/.*`([^`]+)`/\1/' | sort -u)
unnamed=$(comm -23 <(echo "$seen") <(echo "$named") | grep -v '^$')
gone=$(comm -13 <(echo "$seen") <(echo "$named") | grep -v '^$')

problems=()
[ -n "$fails" ] && problems+=("FAIL: $(echo "$fails" | paste -sd ',' | sed 's/,/, /g')")
[ -n "$unnamed" ] && problems+=("warnings the README does not name: $(echo "$unnamed" | paste -sd ',' | sed 's/,/, /g')")
[ -n "$gone" ] && problems+=("warnings the README names that lv2lint no longer gives: $(echo "$gone" | paste -sd ',' | sed 's/,/, /g')")
# lv2lint exits non-zero on a FAIL; anything else it ends with must be a clean exit.
[ -z "$fails" ] && [ "$status" -ne 0 ] && problems+=("exit status $status")

warnings=$(echo "$seen" | grep -c .)
if [ ${#problems[@]} -eq 0 ]; then
    report ok "finished in ${run_seconds} s, 0 FAIL, $warnings warnings, each named in the README: $(echo "$seen" | paste -sd ',' | sed 's/,/, /g'); lv2lint build ${build_seconds} s"
else
    report FAILED "$(printf '%s; ' "${problems[@]}")"
    exit 1
fi
