#!/usr/bin/env bash
# Builds the addon (and the Release library in the checkout's build/ that it
# links) as `npm install` does, then runs the tests with node's own runner.
set -euo pipefail
cd "$(dirname "$0")"
node scripts/install.js
node --test test/
