#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Quelvo needs.
# Safe to run again: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin libqt6svg6 qt6-image-formats-plugins qt6-l10n-tools
  libgl-dev libxkbcommon-dev
  libsqlcipher-dev sqlcipher
  libgtest-dev googletest libbenchmark-dev
  fonts-noto-cjk fontconfig
  xvfb xauth imagemagick x11-apps xdotool qt6-websockets-dev qt6-charts-dev qt6-translations-l10n
  desktop-file-utils appstream lintian
  postgresql odbc-postgresql unixodbc libqt6sql6-odbc tdsodbc
  libqt6sql6-psql qtkeychain-qt6-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
