#!/bin/sh
# Installs the Debian 12 packages that building and running Fobrent need, and any further
# packages named as arguments (the test script names its test tools).
# As root it runs apt-get itself, otherwise through sudo; with neither it prints the command.
set -eu
PACKAGES="cmake make g++ pkg-config
qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev libxkbcommon-dev fonts-dejavu-core
libzip-dev libdeflate-dev libxml2-dev
ecj openjdk-17-jdk-headless proguard-cli"

missing=""
for p in $PACKAGES "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Fobrent needs these Debian packages:$missing" >&2
    echo "There is no sudo here; install them as root with:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends$missing" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing:$missing"
$SUDO apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
