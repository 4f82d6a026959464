#!/usr/bin/env bash
# Command round trips through the window's bridge beside the same dispatcher
# calls made directly in C++, on one 5 MB program.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
display_file=$work/display
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done

program=$work/programme-5mb.nc
awk 'BEGIN { for (n = 10; size < 5000000; n += 10) { line = sprintf("N%d G1 X%.2f Z-%.2f F0.2", n, (n % 997) * 0.01, (n % 313) * 0.05); print line; size += length(line) + 1 } }' >"$program"

BENCH_READ_FILE=$program "$build/bench/bridge_dispatch_bench" --benchmark_counters_tabular=true
DISPLAY=":$(head -n1 "$display_file")" TORNIVEX_BINARY="$(realpath "$build")/tornivex" node bench/bridge_roundtrip.mjs "$program"
