#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libre2-dev libicu-dev libbrotli-dev brotli libsqlite3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  xvfb xauth x11-utils xdotool python3-gi gir1.2-gtk-3.0 python3-xlib webkit2gtk-driver
  # The page's symbols (🗎 📂 🏭 ⏮ ⏭ ⏯ 🔁) that the bundled fonts lack.
  fonts-noto-color-emoji fonts-symbola
  # LinuxCNC's G-code interpreter rs274: the reference for arc centres in
  # the tests and the benchmarks, never used by the application.
  linuxcnc-uspace
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian's packages; any node with npm will do.
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -d ui/node_modules ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; then
  (cd ui && npm ci --no-audit --no-fund)
fi
