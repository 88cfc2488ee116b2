# Sourced by suites that start background programs (Xvfb, JACK and its clients): makes $work, a
# scratch folder, and $pids, to which each started program's pid is appended; both are cleaned
# up on exit.
work=$(mktemp -d)
pids=()
# Newest first, each waited for: JACK's clients go before its server, which then leaves its
# registration cleanly (a server killed with clients attached can leave a stale entry, and JACK
# keeps only a few).
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null && wait "${pids[i]}" 2> /dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
