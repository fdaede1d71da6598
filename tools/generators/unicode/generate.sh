#!/bin/sh
# Regenerates src/text/generated/unicode_ranges.{hpp,cpp}. Installs the pinned
# Unicode 15.1 data package into the git-ignored build folder first.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
prefix="$root/build/unicode-npm"
mkdir -p "$prefix"
npm install --no-save --no-audit --no-fund --prefix "$prefix" @unicode/unicode-15.1.0@2.0.7
node "$root/tools/generators/unicode/generate_unicode_ranges.mjs" "$prefix"
