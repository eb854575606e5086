#!/usr/bin/env bash
# Installs every Debian package Pelmora needs to build, run, test and benchmark.
# Safe to run again: it asks apt only for what is missing, so a ready machine
# returns in well under a second.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-svg-dev qt6-translations-l10n qt6-qpa-plugins libx11-dev libfontconfig-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs libzstd-dev libwebp-dev
  webp gifsicle ffmpeg apngasm apngdis
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine
  clang libclang-rt-14-dev
  xvfb xauth openbox xdotool x11-utils imagemagick
  at-spi2-core dbus-daemon dbus-bin python3-pyatspi gir1.2-atspi-2.0 python3-xlib
  fonts-ipafont-gothic
  python3 dpkg-dev file
  xdg-utils desktop-file-utils shared-mime-info libfile-mimeinfo-perl
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$pkg")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "bootstrap: run as root or install sudo" >&2; exit 1; }
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
