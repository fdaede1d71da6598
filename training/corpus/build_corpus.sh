#!/bin/sh
# Regenerates the segmenter's training corpus under training/work/ (git-ignored).
# Needs Debian's python3 with python3-yaml and python3-guessit.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec /usr/bin/python3 "$here/build.py" --work "$here/../work" "$@"
