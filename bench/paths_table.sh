#!/usr/bin/env bash
# One `quorvanite bench` run over a names file: a row for every kernel path
# the processor runs, in exact and fast arithmetic, single-threaded and
# through the batch parser on one and two threads.
#
#   bench/paths_table.sh BUILD_DIR NAMES_FILE [SECONDS]
#
# NAMES_FILE holds one name per line, or labelled corpus lines (a JSON object
# with "name"). SECONDS (default 3) is the least time per measurement. Compare
# rows of the same run only, and on a shared machine the `cpu` columns.
set -euo pipefail
build=${1:?usage: paths_table.sh BUILD_DIR NAMES_FILE [SECONDS]}
names=${2:?usage: paths_table.sh BUILD_DIR NAMES_FILE [SECONDS]}
seconds=${3:-3}
exec "$build/tools/quorvanite/quorvanite" bench "$names" --seconds "$seconds" --threads 1,2
