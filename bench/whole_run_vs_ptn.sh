#!/usr/bin/env bash
# Whole runs, from process start to exit, of `quorvanite parse` (one thread,
# then two) and of parse-torrent-name 0.5.4 under node over the same 20,000
# names of the labelled corpora (the corpora repeated), output to /dev/null.
# Three alternating rounds; prints each run and the medians.
#
#   bench/whole_run_vs_ptn.sh BUILD_DIR [SCRATCH_DIR] [CORPORA_DIR]
#
# parse-torrent-name is installed with npm into SCRATCH_DIR (default
# /work/scratch-ptn, outside the repository) when it is not there yet.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: whole_run_vs_ptn.sh BUILD_DIR [SCRATCH_DIR] [CORPORA_DIR]}
scratch=${2:-/work/scratch-ptn}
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

seconds() {  # COMMAND...: wall seconds of one run
    local start end
    start=$(date +%s.%N)
    "$@" < "$names" > /dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

declare -a one two ptn
for round in 1 2 3; do
    one+=("$(seconds "$tool" parse --threads 1)")
    ptn+=("$(seconds node "$here/bench/ptn_parse.mjs" "$scratch" "$names")")
    two+=("$(seconds "$tool" parse --threads 2)")
    printf 'round %d: quorvanite 1 thread %.3f s, parse-torrent-name %.3f s, quorvanite 2 threads %.3f s\n' \
        "$round" "${one[-1]}" "${ptn[-1]}" "${two[-1]}"
done

median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
m1=$(median "${one[@]}")
m2=$(median "${two[@]}")
mp=$(median "${ptn[@]}")
printf '\n%d names; medians of 3 runs (parse-torrent-name %s, node %s)\n' "$count" "$installed" "$(node --version)"
printf '%-28s %8s %10s\n' "run" "seconds" "names/s"
printf '%-28s %8.3f %10.0f\n' "quorvanite --threads 1" "$m1" "$(awk -v a="$count" -v b="$m1" 'BEGIN { print a / b }')"
printf '%-28s %8.3f %10.0f\n' "quorvanite --threads 2" "$m2" "$(awk -v a="$count" -v b="$m2" 'BEGIN { print a / b }')"
printf '%-28s %8.3f %10.0f\n' "parse-torrent-name" "$mp" "$(awk -v a="$count" -v b="$mp" 'BEGIN { print a / b }')"
printf 'quorvanite 1 thread / parse-torrent-name: %.2fx; 2 threads / 1 thread: %.2fx\n' \
    "$(awk -v a="$mp" -v b="$m1" 'BEGIN { print a / b }')" "$(awk -v a="$m1" -v b="$m2" 'BEGIN { print a / b }')"
