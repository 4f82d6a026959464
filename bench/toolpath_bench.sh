#!/usr/bin/env bash
# compute_toolpath on 100,000-line Fanuc and Siemens 840D programs beside
# LinuxCNC's rs274 on the same moves, timed in one run of toolpath_bench:
# prints the median times and the ratios to rs274 (goal: with JSON, at most a
# third). The program draws each program once before timing, as a session
# that has already drawn it (see warm_up in toolpath_bench.cpp).
# Usage: bench/toolpath_bench.sh [build folder]; without one it makes a
# Release build in build-release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
if [ -z "$build" ]; then
  build="$root/build-release"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target toolpath_bench -j "$(nproc)" >/dev/null
fi
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

report() {
  python3 - "$out" <<'PY'
import json, sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"].split("/")[0]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
if "BM_Rs274" not in median:
    sys.exit("rs274 did not run (is linuxcnc-uspace installed?)")
rs274 = median["BM_Rs274"]
print(f"rs274, same moves, output to /dev/null: {rs274:8.1f} ms")
for name, label in [("BM_Fanuc", "Fanuc walk"), ("BM_FanucJson", "Fanuc walk + JSON"),
                    ("BM_Siemens", "Siemens walk"), ("BM_SiemensJson", "Siemens walk + JSON")]:
    print(f"{label:22s} {median[name]:8.1f} ms   ratio to rs274 {median[name] / rs274:.3f}")
print("stages (Fanuc parse / walk / JSON, Siemens parse / walk): " +
      " / ".join(f"{median[n]:.1f}" for n in
                 ["BM_FanucParse", "BM_FanucWalk", "BM_FanucJsonOnly", "BM_SiemensParse", "BM_SiemensWalk"]) + " ms")
for name in ["BM_FanucJson", "BM_SiemensJson"]:
    verdict = "met" if median[name] * 3 <= rs274 else "NOT met"
    print(f"goal {name[3:]} <= rs274 / 3: {verdict}")
PY
}

run() {
  "$build/bench/toolpath_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>"$err" || { cat "$err" >&2; exit 1; }
}

run
report
