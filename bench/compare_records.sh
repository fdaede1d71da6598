#!/usr/bin/env bash
# Checks that a build writes the same records as a reference build, byte for
# byte, on every kernel path the processor runs, for every name of the
# labelled corpora, in exact arithmetic unless --accuracy fast is given.
#
#   bench/compare_records.sh [--accuracy exact|fast] REFERENCE_BUILD CANDIDATE_BUILD [CORPORA_DIR]
#
# Both builds' `quorvanite` parse (with origins, one thread and two) and
# analyse the same names; the outputs land in CANDIDATE_BUILD/records/ and the
# first difference of each path is shown. Exits 1 on any difference. The
# kernel variables of the environment (QUORVANITE_SEGMENTER_ZERO_POINT, say)
# reach both builds.
set -euo pipefail

usage="usage: compare_records.sh [--accuracy exact|fast] REFERENCE_BUILD CANDIDATE_BUILD [CORPORA_DIR]"
accuracy=exact
if [ "${1:-}" = "--accuracy" ]; then
    accuracy=${2:?$usage}
    shift 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
reference=${1:?$usage}
candidate=${2:?$usage}
corpora=${3:-$here/../shared/corpora}
paths=(avx512vnni avx2vnni avx2 scalar)

out="$candidate/records"
mkdir -p "$out"
names="$out/names.txt"
/usr/bin/python3 - "$corpora" > "$names" <<'EOF'
import glob, json, sys
for f in sorted(glob.glob(sys.argv[1] + "/*.jsonl")):
    for line in open(f, encoding="utf-8"):
        print(json.loads(line)["name"])
EOF
echo "$(wc -l < "$names") names from $corpora"

dump() {  # BUILD TAG PATH
    local tool="$1/tools/quorvanite/quorvanite"
    export QUORVANITE_SEGMENTER_KERNEL="$3"
    "$tool" --accuracy "$accuracy" parse --origins < "$names" > "$out/$2-$3-parse.jsonl"
    "$tool" --accuracy "$accuracy" parse --origins --threads 2 < "$names" > "$out/$2-$3-parse2.jsonl"
    "$tool" --accuracy "$accuracy" analyze < "$names" > "$out/$2-$3-analyze.jsonl"
    unset QUORVANITE_SEGMENTER_KERNEL
}

status=0
for path in "${paths[@]}"; do
    if [ "$(QUORVANITE_SEGMENTER_KERNEL=$path "$reference/tools/quorvanite/quorvanite" analyze x |
            grep -o '"kernel_path":"[a-z0-9]*"')" != "\"kernel_path\":\"$path\"" ]; then
        echo "$path: not run by this processor, skipped"
        continue
    fi
    dump "$reference" before "$path"
    dump "$candidate" after "$path"
    for kind in parse parse2 analyze; do
        if cmp -s "$out/before-$path-$kind.jsonl" "$out/after-$path-$kind.jsonl"; then
            echo "$path $kind: identical ($(wc -l < "$out/after-$path-$kind.jsonl") lines)"
        else
            echo "$path $kind: DIFFERENT"
            diff "$out/before-$path-$kind.jsonl" "$out/after-$path-$kind.jsonl" | head -6 || true
            status=1
        fi
    done
done
exit $status
