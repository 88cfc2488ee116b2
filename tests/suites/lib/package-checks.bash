# The checks every Debian package of ours gets, whatever its architecture: lintian (errors fail,
# warnings are printed) and the paths it must hold. Sourced by the package suites, which define
# check() and $work.

# lintian and contents of the package; the VST3 binary sits in the architecture's own folder.
check_package_lintian_and_contents() {   # package file, VST3 architecture folder (x86_64-linux, aarch64-linux)
    local deb=$1 vst3_arch=$2
    lintian --tag-display-limit 0 "$deb" > "$work/lintian.txt" 2>&1
    local lintian_errors lintian_warnings
    lintian_errors=$(grep -c '^E:' "$work/lintian.txt")
    lintian_warnings=$(grep -c '^W:' "$work/lintian.txt")
    cat "$work/lintian.txt"
    check "lintian: $lintian_errors errors, $lintian_warnings warnings" [ "$lintian_errors" -eq 0 ]

    dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' > "$work/contents.txt"
    local expected=(
        "/usr/lib/vst3/Quellmar.vst3/Contents/$vst3_arch/Quellmar.so"
        /usr/lib/lv2/Quellmar.lv2/manifest.ttl
        /usr/lib/lv2/Quellmar.lv2/dsp.ttl
        /usr/lib/lv2/Quellmar.lv2/ui.ttl
        /usr/lib/lv2/Quellmar.lv2/earlier.ttl
        /usr/lib/lv2/Quellmar.lv2/Quellmar.so
        /usr/lib/lv2/Quellmar.lv2/QuellmarUI.so
        /usr/lib/clap/Quellmar.clap
        /usr/bin/Quellmar
        /usr/bin/quellmar-render
        /usr/share/man/man1/Quellmar.1.gz
        /usr/share/man/man1/quellmar-render.1.gz
        /usr/share/bash-completion/completions/quellmar-render
        /usr/share/doc/quellmar/copyright
        /usr/share/doc/quellmar/changelog.gz
    )
    local missing=() path
    for path in "${expected[@]}"; do
        grep -qxF "$path" "$work/contents.txt" || missing+=("$path")
    done
    check "contents: ${#expected[@]} expected paths present${missing[*]:+, missing ${missing[*]}}" [ ${#missing[@]} -eq 0 ]
}
