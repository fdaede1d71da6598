#!/bin/sh
# A short bounded run of every fuzz target, from its checked-in seeds
# (seeds/TARGET; a target without them starts from nothing): catches a
# change that crashes, leaks or trips the sanitizers on inputs near the
# valid ones. Exits 1 on any finding. The long runs are run.sh's.
# Usage: fuzz/smoke.sh [BUILD]   (default build-fuzz)
# Environment: RUNS (executions per target, seeds included; default 3000).
# A fixed mutation seed makes a run repeat exactly.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build-fuzz}
runs=${RUNS:-3000}
. "$here/targets.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for t in $(fuzz_targets "$here"); do
    binary=$build/fuzz_$t
    [ -x "$binary" ] || { echo "smoke: $binary is not built" >&2; status=1; continue; }
    # New inputs go to a scratch folder, never into the checked-in seeds.
    mkdir -p "$work/$t"
    seeds=""
    [ -d "$here/seeds/$t" ] && seeds=$here/seeds/$t
    log=$work/$t.log
    # shellcheck disable=SC2086
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$binary" -runs="$runs" -seed=1 -max_len="$(max_len "$t")" -timeout=30 -rss_limit_mb=4096 \
        -artifact_prefix="$build/smoke-$t-" "$work/$t" $seeds >"$log" 2>&1; then
        echo "smoke $t: $runs executions, no finding"
    else
        echo "smoke $t: FINDING (the input is kept as $build/smoke-$t-*)" >&2
        tail -40 "$log" >&2
        status=1
    fi
done
exit $status
