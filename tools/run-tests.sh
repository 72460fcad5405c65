#!/usr/bin/env bash
# Runs every test of a build tree; the servers the tests talk to are started by
# the tests' own fixtures. Exits non-zero on any failure.
set -euo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --timeout 1200 -j "${CTEST_JOBS:-2}"
