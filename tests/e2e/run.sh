#!/usr/bin/env bash
# Runs the end-to-end tests against build/tornivex (or $TORNIVEX_BINARY) in a
# virtual X display of their own, one test file at a time.
set -euo pipefail
cd "$(dirname "$0")/../.."

for tool in Xvfb WebKitWebDriver xwininfo xdotool node; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "${TORNIVEX_BINARY:-build/tornivex}" ] || { echo "e2e: build/tornivex is missing: build first" >&2; exit 1; }

tests/e2e/with_display.sh node --test --test-concurrency=1 tests/e2e/
