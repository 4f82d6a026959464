#!/usr/bin/env bash
# Runs the end-to-end tests against build/tornivex in a virtual X display of
# its own (Xvfb picks a free display number).
set -euo pipefail
cd "$(dirname "$0")/../.."

for tool in Xvfb WebKitWebDriver xwininfo node; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "${TORNIVEX_BINARY:-build/tornivex}" ] || { echo "e2e: build/tornivex is missing: build first" >&2; exit 1; }

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 $xvfb 2>/dev/null || { echo "e2e: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$display_file" ] || { echo "e2e: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

node --test --test-concurrency=2 tests/e2e/
