#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need, only those
# that are missing (the X server, window manager and X tools are for the
# tests that run the editor as a desktop would). Run as root (or with sudo
# available).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config libgtest-dev libbenchmark-dev
          qt6-base-dev qt6-svg-dev fonts-wine libcli11-dev rapidjson-dev help2man
          nlohmann-json3-dev libsimdjson-dev
          xvfb xauth openbox xdotool x11-utils qt6-qpa-plugins "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
