#!/usr/bin/env bash
# Builds the .NET package's tests against the library and the command-line tool
# in build/ (scripts/run.sh brings them up to date) and runs them, restoring
# offline from the package folder nuget.config names, or from
# QUORVANITE_NUGET_SOURCE. QUORVANITE_BUILD_DIR takes the library from another
# CMake build instead. Skips, and succeeds, on a machine without dotnet.
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v dotnet >/dev/null 2>&1; then
  echo "dotnet not found: skipping the .NET tests (install the .NET SDK 10 to run them)"
  exit 0
fi
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

options=()
if [ -n "${QUORVANITE_BUILD_DIR:-}" ]; then
  options+=("-p:QuorvaniteBuildDir=$(cd "$QUORVANITE_BUILD_DIR" && pwd)")
else
  bash ../scripts/run.sh >/dev/null
fi
if [ -n "${QUORVANITE_NUGET_SOURCE:-}" ]; then
  dotnet restore tests/Quorvanite.Tests --source "$QUORVANITE_NUGET_SOURCE"
  options+=(--no-restore)
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
dotnet test tests/Quorvanite.Tests "${options[@]}" 2>&1 | tee "$log" || status=$?
# The runner's summary as a plain closing line.
summary=$(grep -E 'Failed: +[0-9]+, Passed: +[0-9]+' "$log" | tail -1 || true)
if [ -n "$summary" ]; then
  failed=$(sed -E 's/.*Failed: +([0-9]+).*/\1/' <<<"$summary")
  passed=$(sed -E 's/.*Passed: +([0-9]+).*/\1/' <<<"$summary")
  skipped=$(sed -E 's/.*Skipped: +([0-9]+).*/\1/' <<<"$summary")
  echo "dotnet: $passed passed, $failed failed, $skipped skipped"
fi
exit "$status"
