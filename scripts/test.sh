#!/usr/bin/env bash
# Builds the library and runs the whole test suite, then the suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the threaded tests built
# with ThreadSanitizer, then the suite built with clang, then a short run of
# every fuzz target (clang, libFuzzer). Each build has a folder of its own
# (build-test, build-asan, build-tsan, build-clang, build-fuzz) and states
# every cache option it depends on, so this script and scripts/run.sh (which
# uses build/) run in either order.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# ctest exits 0 when it finds no tests at all; a suite that vanished must fail.
require_tests() {
  local build=$1 filter=${2:-}
  local count
  count=$(ctest --test-dir "$build" -N ${filter:+-R "$filter"} | sed -n 's/^Total Tests: *//p')
  if [ -z "$count" ] || [ "$count" -eq 0 ]; then
    echo "test.sh: ctest found no tests in $build" >&2
    exit 1
  fi
}

common=(-DQUORVANITE_BUILD_TESTS=ON -DQUORVANITE_BUILD_BENCHMARKS=OFF)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo "${common[@]}" \
  -DQUORVANITE_SANITIZE=OFF -DQUORVANITE_TSAN=OFF
cmake --build build-test -j"$jobs"
require_tests build-test
ctest --test-dir build-test --output-on-failure -j"$jobs"
# The training scripts' checks: corpus builder, scoring, and the network's
# checks where python3-torch is installed (skipped where it is not).
/usr/bin/python3 -m unittest discover -s training/tests
python/run_tests.sh build-test
# The wheel, installed into a fresh virtual environment. Its library is the
# Release build without tests that scripts/run.sh makes in build/: reused when
# there, made there otherwise.
QUORVANITE_WHEEL_BUILD_DIR=build python/check_wheel.sh
# The Node.js addon, built over the same Release library, and its tests.
node/run_tests.sh
# The .NET package over the same library (skipped where dotnet is missing).
dotnet/run_tests.sh

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug "${common[@]}" \
  -DQUORVANITE_SANITIZE=ON -DQUORVANITE_TSAN=OFF
cmake --build build-asan -j"$jobs"
require_tests build-asan
ctest --test-dir build-asan --output-on-failure -j"$jobs"

tsan_tests='^(BatchSchedule|BatchParserTest|BatchParserConstruction|CBatch|OrderedLines)\.|^CPath\.Batch|^quorvanite_cli$'
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${common[@]}" \
  -DQUORVANITE_SANITIZE=OFF -DQUORVANITE_TSAN=ON
cmake --build build-tsan -j"$jobs" --target test_api test_cli_parts quorvanite_cli quorvanite-encode quorvanite_tiny_model
require_tests build-tsan "$tsan_tests"
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R "$tsan_tests"

# The suite built with clang as well, so that a construct only one of the two
# compilers accepts does not land.
CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release "${common[@]}" \
  -DQUORVANITE_SANITIZE=OFF -DQUORVANITE_TSAN=OFF
cmake --build build-clang -j"$jobs"
require_tests build-clang
ctest --test-dir build-clang --output-on-failure -j"$jobs"

# Every fuzz target, a few thousand executions from its checked-in seeds;
# any finding fails. The long runs are fuzz/run.sh's.
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz
cmake --build build-fuzz -j"$jobs"
fuzz/smoke.sh build-fuzz
