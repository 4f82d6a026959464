#!/usr/bin/env bash
# The program editor: its grammars and column conversion in Node, then the
# editor in the real window on a 100,000-line program.
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$(dirname "$0")/.."
node bench/page/editor-grammar.mjs
TORNIVEX_BINARY=$build/tornivex tests/e2e/with_display.sh node bench/page/editor.mjs
