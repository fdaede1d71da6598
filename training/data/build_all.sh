#!/bin/sh
# Rebuilds the four preprocessing model files in models/default/ from the
# installed sources. Deterministic: two runs give identical files.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work="${QUORVANITE_TRAINING_WORK:-$here/../work}"
export QUORVANITE_TRAINING_WORK="$work"
py=/usr/bin/python3
export PYTHONHASHSEED=0

"$here/install_sources.sh"
node "$here/dump_any_ascii.mjs" "$work/npm/node_modules" > "$work/any_ascii.tsv"
cd "$here"
$py align_japanese.py
$py build_transliteration.py      # also settles the table readings of っ, ー, ゝ
$py build_character_map.py
$py build_cj_model.py
