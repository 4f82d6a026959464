#!/usr/bin/env bash
# Fleet scan against GNU diff -r on the same generated fleet, warm cache:
# prints both times and how many times faster the scan is.
set -euo pipefail
build=${1:-build}
"$build/bench/fleet_scan" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(sys.stdin)["benchmarks"]}
scan, diff = runs["BM_ScanSubfolderFamily"], runs["BM_DiffRecursive"]
print(f"scan_subfolder_family_cmd {scan:.0f} ms, diff -r {diff:.0f} ms: scan {diff / scan:.1f}x faster")
'
