#!/bin/sh
# The .deb: the files it carries, its dependencies, and a program that runs from it.
. "$(dirname "$0")/lib.sh"
cpack -G DEB --config "$FOBRENT_BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log")"
DEB=$(ls "$WORK"/deb/fobrent_*.deb)
expect_equal() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}
expect_equal "package file" "fobrent_2.1_$(dpkg --print-architecture).deb" "$(basename "$DEB")"
expect_equal "files" "$(echo "$INSTALLED_FILES" | sed 's|^|usr/|' | sort)" \
  "$(dpkg-deb --contents "$DEB" | awk '$1 !~ /^d/ { sub("^\\./", "", $6); print $6 }' | sort)"
depends=$(dpkg-deb --field "$DEB" Depends)
for lib in libqt6widgets6 libzip4 libdeflate0; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
expect_files "$ROOT/usr"
expect_installed_copy_works "$ROOT/usr/bin/fobrent"
echo "ok: the .deb's files and dependencies, and its program makes a book"
