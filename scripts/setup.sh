#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Idempotent; prints
# nothing when everything is already there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglfw3-dev
    libpango1.0-dev libcairo2-dev libfontconfig-dev fontconfig fonts-dejavu-core
    fonts-noto-color-emoji
    libstb-dev libjpeg62-turbo-dev uuid-dev tzdata
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    doxygen
    # A virtual display and synthetic keys for the test of the demo's window.
    xvfb xauth xdotool
    # The demo's world cities with their translations, and fonts for their scripts: Noto for
    # the alphabets and abugidas (12 MB to fetch), WenQuanYi Micro Hei for Chinese, Japanese
    # and Korean (2 MB; Noto's CJK fonts are 57 MB). ICU maps countries to languages.
    libgweather-4-common fonts-noto-core fonts-wqy-microhei libicu-dev
)
if [ "${ORV_SETUP_EXTRA:-}" != "" ]; then
    read -r -a extra <<<"$ORV_SETUP_EXTRA"
    packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
