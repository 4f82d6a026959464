#!/usr/bin/env bash
# Command round trips through the window's bridge beside the same dispatcher
# calls made directly in C++, on one 5 MB program.
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

program=$work/programme-5mb.nc
awk 'BEGIN { for (n = 10; size < 5000000; n += 10) { line = sprintf("N%d G1 X%.2f Z-%.2f F0.2", n, (n % 997) * 0.01, (n % 313) * 0.05); print line; size += length(line) + 1 } }' >"$program"

BENCH_READ_FILE=$program "$build/bench/bridge_dispatch_bench" --benchmark_counters_tabular=true
TORNIVEX_BINARY=$build/tornivex tests/e2e/with_display.sh node bench/bridge_roundtrip.mjs "$program"
