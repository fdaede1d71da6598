#!/usr/bin/env bash
# Builds the library and runs the whole test suite, then the suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the threaded tests built
# with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
python/run_tests.sh build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVANITE_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANITE_TSAN=ON
cmake --build build-tsan -j"$jobs" --target test_api quorvanite_cli quorvanite-encode quorvanite_tiny_model
ctest --test-dir build-tsan --output-on-failure -j"$jobs" \
  -R '^(BatchSchedule|BatchParserTest|BatchParserConstruction|CBatch)\.|^quorvanite_cli$'
