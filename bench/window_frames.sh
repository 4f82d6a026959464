#!/usr/bin/env bash
# Frame gaps of the real window while the core works, and the load of 200
# calls at once (bench/window_frames.mjs).
#   bench/window_frames.sh [build folder] [gaps|load]
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$(dirname "$0")/.."
TORNIVEX_BINARY=$build/tornivex tests/e2e/with_display.sh node bench/window_frames.mjs "${@:2}"
