#!/usr/bin/env bash
# Builds the wheel from this checkout, installs it into a fresh virtual
# environment and parses a name from / with no variable set: the wheel must
# carry the library and the model and the package must find both on its own.
# The library's Release build goes to build-wheel/ and is reused next time.
#
#   python/check_wheel.sh [OUT_DIR]    (the wheel is left in OUT_DIR, default: a temporary folder)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="${1:-$work/dist}"

"$python" -m pip wheel --quiet --no-build-isolation --no-deps "$here" -w "$out"
wheel=("$out"/quorvanite-*-py3-none-linux_*.whl)
if [ ! -f "${wheel[0]}" ]; then
  echo "check_wheel.sh: no platform wheel in $out" >&2
  ls "$out" >&2
  exit 1
fi
"$python" -m venv "$work/venv"
"$work/venv/bin/pip" install --quiet --no-index "${wheel[0]}"
season=$(cd / && env -u QUORVANITE_LIBRARY -u QUORVANITE_MODEL_DIR -u PYTHONPATH "$work/venv/bin/python" -c \
  "import quorvanite; print(quorvanite.Parser().parse('Show.S02E03.1080p.WEB-DL-GRP').season)")
if [ "$season" != 2 ]; then
  echo "check_wheel.sh: the installed wheel read season '$season', not 2" >&2
  exit 1
fi
echo "check_wheel.sh: ${wheel[0]##*/} ($(du -k "${wheel[0]}" | cut -f1) KiB) installs and parses"
