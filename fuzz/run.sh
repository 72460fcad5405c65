#!/usr/bin/env bash
# Runs one harness of a KV_FUZZ build for a bounded time: fuzz/run.sh BUILD TARGET SECONDS
# The working corpus grows in BUILD/fuzz-corpus/TARGET (seeded from fuzz/corpus/TARGET);
# crash inputs land in BUILD/fuzz-artifacts/TARGET/.
set -euo pipefail
build=$1 target=$2 seconds=${3:-180}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/fuzz-corpus/$target" "$build/fuzz-artifacts/$target"
exec "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target/" \
    "$build/fuzz-corpus/$target" "$here/corpus/$target"
