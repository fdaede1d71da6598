#!/usr/bin/env bash
# Runs the Python binding's tests against a build tree (default: build-test/ of
# this checkout): its libquorvanite.so.1, the tiny model directory written by
# its quorvanite_tiny_model tool, and its quorvanite tool for the comparison
# of fields. The build must have the tests enabled (the default).
#
#   python/run_tests.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build-test}" && pwd)"
python=/usr/bin/python3

writer="$build/tools/quorvanite/tests/quorvanite_tiny_model"
if [ ! -x "$writer" ]; then
  echo "run_tests.sh: $writer is missing; build $build with the tests enabled first" >&2
  exit 1
fi
model="$(mktemp -d)"
trap 'rm -rf "$model"' EXIT
"$writer" "$model"

export QUORVANITE_LIBRARY="$build/libquorvanite.so.1"
export QUORVANITE_TEST_MODEL_DIR="$model"
export QUORVANITE_CLI="$build/tools/quorvanite/quorvanite"
unset QUORVANITE_MODEL_DIR
cd "$here"
"$python" -m unittest discover -s tests "${@:2}"
