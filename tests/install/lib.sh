# Shared helpers for the install tests. Needs FOBRENT_BUILD (the build folder) and
# FOBRENT_SOURCE (the source tree).

set -eu

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

WORK=$(mktemp -d /tmp/fobrent-install-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# The files an install puts under its prefix, directories left out.
INSTALLED_FILES="bin/fobrent
share/applications/ru.zorq.Fobrent.desktop
share/fobrent/Fobrent.jar
share/man/man1/fobrent.1
share/metainfo/ru.zorq.Fobrent.metainfo.xml"
for side in 16 24 32 48 64 72 96 128; do
  INSTALLED_FILES="$INSTALLED_FILES
share/icons/hicolor/${side}x$side/apps/fobrent.png"
done

# expect_files ROOT: fails unless ROOT holds exactly the installed files.
expect_files() {
  want=$(echo "$INSTALLED_FILES" | sort)
  got=$(cd "$1" && find . -type f -printf '%P\n' | sort)
  [ "$want" = "$got" ] || fail "$1 holds:
$got
expected:
$want"
}
