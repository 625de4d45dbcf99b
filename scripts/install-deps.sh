#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12.
set -euo pipefail

packages=(
    cmake g++ pkg-config ccache patch
    juce-modules-source fst-dev libsqlite3-dev libutf8proc-dev
    libflac-dev libvorbis-dev libogg-dev zlib1g-dev libpng-dev libjpeg-dev
    libasound2-dev libfreetype-dev libfontconfig-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxtst-dev libxkbcommon-dev libxcb1-dev libx11-xcb-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth fonts-liberation sox lame
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
