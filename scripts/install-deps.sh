#!/bin/sh
# Installs the Debian 12 packages the build, the program and the tests need.
set -eu
PACKAGES="cmake ninja-build g++ pkg-config git
qt6-base-dev qt6-translations-l10n libgl-dev libxkbcommon-dev
libzip-dev libdeflate-dev libgtest-dev
ecj openjdk-17-jdk-headless zip unzip
xvfb xauth xdotool x11-utils x11-xserver-utils fonts-dejavu-core imagemagick python3"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
