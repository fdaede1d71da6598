#!/bin/sh
# Runs fuzz targets for a given time each and prints their executions and
# findings. Usage: fuzz/run.sh [TARGET|all] [SECONDS]
# Build first: CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz && cmake --build build-fuzz -j2
# Environment: BUILD (default build-fuzz), JOBS (parallel jobs per target,
# default 1), RUNS (stop a target after this many executions, default no limit), QUORVANITE_FUZZ_MODEL_DIR (the model for parse_name and the
# encoder of segmenter; default models/default).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-fuzz}
target=${1:-all}
seconds=${2:-60}
jobs=${JOBS:-1}
runs=${RUNS:-}
. "$here/targets.sh"
[ "$target" = all ] && targets=$(fuzz_targets "$here") || targets=$target

if [ ! -d "$here/corpus-parse_name" ]; then
    /usr/bin/python3 "$here/make_seeds.py" --build "$build"
fi

status=0
for t in $targets; do
    binary=$build/fuzz_$t
    [ -x "$binary" ] || { echo "$t: $binary is not built" >&2; status=2; continue; }
    corpus=$here/corpus-$t
    # The checked-in seeds are read too; what libFuzzer adds goes to $corpus.
    seeds=""
    [ -d "$here/seeds/$t" ] && seeds=$here/seeds/$t
    findings=$build/findings-$t
    mkdir -p "$corpus" "$findings"
    log=$findings/run.log
    # detect_leaks stays on: a loader that leaks on a bad file is a finding.
    parallel=""
    [ "$jobs" -gt 1 ] && parallel="-jobs=$jobs -workers=$jobs"
    [ -n "$runs" ] && parallel="$parallel -runs=$runs"
    started=$(date +%s)
    set +e
    # From the findings folder: parallel jobs write their fuzz-N.log there.
    # shellcheck disable=SC2086
    (cd "$findings" && ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        "$binary" -max_total_time="$seconds" -max_len="$(max_len "$t")" -rss_limit_mb=4096 \
        -timeout=30 -print_final_stats=1 $parallel -artifact_prefix="$findings/" "$corpus" $seeds) >"$log" 2>&1
    code=$?
    set -e
    elapsed=$(($(date +%s) - started))
    execs=$(grep -h 'stat::number_of_executed_units' "$log" "$findings"/fuzz-*.log 2>/dev/null |
            awk '{ n += $2 } END { print n + 0 }')
    found=$(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
            -o -name 'oom-*' \) | wc -l)
    echo "$t: $execs executions in ${elapsed}s, $found findings, exit $code (log $log)"
    [ "$found" -eq 0 ] && [ "$code" -eq 0 ] || status=1
done
exit $status
