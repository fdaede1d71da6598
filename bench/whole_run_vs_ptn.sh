#!/usr/bin/env bash
# Whole runs, from process start to exit, of `quorvanite parse` (one thread,
# then two) and of parse-torrent-name 0.5.4 under node over the same 20,000
# names of the labelled corpora (the corpora repeated), output to /dev/null.
# Three alternating rounds; prints each run and the medians.
#
#   bench/whole_run_vs_ptn.sh BUILD_DIR [SCRATCH_DIR] [CORPORA_DIR]
#
# parse-torrent-name is installed with npm into SCRATCH_DIR (default
# ../scratch-ptn beside the repository, outside it) when it is not there yet.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: whole_run_vs_ptn.sh BUILD_DIR [SCRATCH_DIR] [CORPORA_DIR]}
scratch=${2:-$here/../scratch-ptn}
corpora=${3:-$here/../shared/corpora}
tool="$build/tools/quorvanite/quorvanite"
count=20000

mkdir -p "$scratch"
if [ ! -f "$scratch/node_modules/parse-torrent-name/package.json" ]; then
    (cd "$scratch" && { [ -f package.json ] || echo '{"private":true}' > package.json; } &&
        npm install --no-audit --no-fund --ignore-scripts parse-torrent-name@0.5.4 > /dev/null)
fi
installed=$(node -p "require('$scratch/node_modules/parse-torrent-name/package.json').version")

names="$scratch/names-$count.txt"
/usr/bin/python3 - "$corpora" "$count" > "$names" <<'PY'
import glob, json, sys
names = []
for f in sorted(glob.glob(sys.argv[1] + "/*.jsonl")):
    for line in open(f, encoding="utf-8"):
        # One name per line: a line break inside a name would make two.
        names.append(" ".join(json.loads(line)["name"].splitlines()))
count = int(sys.argv[2])
for i in range(count):
    print(names[i % len(names)])
PY

# Wall-clock and processor (user + system) seconds of one run.
TIMEFORMAT='%R %U %S'
measure() {
    local times
    times=$({ time "$@" < "$names" > /dev/null 2> /dev/null; } 2>&1)
    awk '{ printf "%.4f %.4f", $1, $2 + $3 }' <<< "$times"
}

declare -a one two ptn one_cpu two_cpu ptn_cpu
for round in 1 2 3; do
    read -r wall cpu <<< "$(measure "$tool" parse --threads 1)"; one+=("$wall"); one_cpu+=("$cpu")
    read -r wall cpu <<< "$(measure node "$here/bench/ptn_parse.mjs" "$scratch" "$names")"; ptn+=("$wall"); ptn_cpu+=("$cpu")
    read -r wall cpu <<< "$(measure "$tool" parse --threads 2)"; two+=("$wall"); two_cpu+=("$cpu")
    printf 'round %d: quorvanite 1 thread %.3f s, parse-torrent-name %.3f s, quorvanite 2 threads %.3f s\n' \
        "$round" "${one[-1]}" "${ptn[-1]}" "${two[-1]}"
done

median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
m1=$(median "${one[@]}"); c1=$(median "${one_cpu[@]}")
m2=$(median "${two[@]}"); c2=$(median "${two_cpu[@]}")
mp=$(median "${ptn[@]}"); cp=$(median "${ptn_cpu[@]}")
printf '\n%d names; medians of 3 runs (parse-torrent-name %s, node %s)\n' "$count" "$installed" "$(node --version)"
printf '%-26s %9s %10s %12s\n' "run" "wall s" "names/s" "processor s"
printf '%-26s %9.3f %10.0f %12.3f\n' "quorvanite --threads 1" "$m1" "$(ratio "$count" "$m1")" "$c1"
printf '%-26s %9.3f %10.0f %12.3f\n' "quorvanite --threads 2" "$m2" "$(ratio "$count" "$m2")" "$c2"
printf '%-26s %9.3f %10.0f %12.3f\n' "parse-torrent-name" "$mp" "$(ratio "$count" "$mp")" "$cp"
printf 'wall clock: quorvanite 1 thread vs parse-torrent-name %sx (above 1: faster); 2 threads vs 1 thread %sx\n' \
    "$(ratio "$mp" "$m1")" "$(ratio "$m1" "$m2")"
printf 'processor time: quorvanite 1 thread vs parse-torrent-name %sx (on a busy machine, compare these)\n' \
    "$(ratio "$cp" "$c1")"
