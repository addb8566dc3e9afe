#!/bin/sh
# The .deb: the files it carries, its dependencies, and a program that runs from it.
. "$(dirname "$0")/lib.sh"
cpack -G DEB --config "$FOBRENT_BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log")"
DEB=$(ls "$WORK"/deb/fobrent_*.deb)
expect_equal() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}
expect_equal "package file" "fobrent_2.1-1_$(dpkg --print-architecture).deb" "$(basename "$DEB")"
expect_equal "files" "$(echo "$INSTALLED_FILES" | sed 's|^|usr/|' | sort)" \
  "$(dpkg-deb --contents "$DEB" | awk '$1 !~ /^d/ { sub("^\\./", "", $6); print $6 }' | sort)"
depends=$(dpkg-deb --field "$DEB" Depends)
for lib in libqt6widgets6 libzip4 libdeflate0; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done

# lintian, as Debian checks packages: no error and no warning.
lintian --tag-display-limit 0 "$DEB" >"$WORK/lintian.log" 2>&1 || true
! grep -q '^[EW]:' "$WORK/lintian.log" || fail "lintian: $(cat "$WORK/lintian.log")"
expect_equal "maintainer" "Fobrent developers <fobrent@zorq.ru>" \
  "$(dpkg-deb --field "$DEB" Maintainer)"
dpkg-deb --fsys-tarfile "$DEB" | tar -xO ./usr/share/doc/fobrent/copyright |
  head -n 1 | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable form"
# The changelog's newest entry is the package's own version.
entry=$(dpkg-deb --fsys-tarfile "$DEB" | tar -xO ./usr/share/doc/fobrent/changelog.Debian.gz | zcat |
  sed -n '1s/^fobrent (\([^)]*\)) .*/\1/p')
expect_equal "the changelog's newest entry" "$(dpkg-deb --field "$DEB" Version)" "$entry"

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
expect_files "$ROOT/usr"
expect_installed_copy_works "$ROOT/usr/bin/fobrent"
echo "ok: the .deb's files and dependencies, and its program makes a book"
