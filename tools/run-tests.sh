#!/usr/bin/env bash
# Runs every test of a build tree; the servers the tests talk to are started by
# the tests' own fixtures. Exits non-zero on any failure, and on a skipped test that
# tests/skipped-tests.txt does not list with its reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
export QT_QPA_PLATFORM=offscreen
cd "$build"
results="$PWD/test-results"
rm -rf "$results"
mkdir -p "$results"
# Every GoogleTest executable writes its cases here, skipped ones included.
export GTEST_OUTPUT="xml:$results/"
status=0
ctest --output-on-failure --no-tests=error --timeout 1200 -j "${CTEST_JOBS:-2}" || status=$?
python3 "$root/tools/check-skips.py" "$results" "$root/tests/skipped-tests.txt" || status=1
exit $status
