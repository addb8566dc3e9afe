#!/bin/sh
# An install to a scratch prefix: the files, the menu entry, the metadata, the icons, the manual.
. "$(dirname "$0")/lib.sh"
PREFIX="$WORK/prefix"
cmake --install "$FOBRENT_BUILD" --prefix "$PREFIX" >"$WORK/install.log" ||
  fail "install failed: $(cat "$WORK/install.log")"
expect_files "$PREFIX"
[ -x "$PREFIX/bin/fobrent" ] || fail "the installed program is not executable"
cmp -s "$PREFIX/share/fobrent/Fobrent.jar" "$FOBRENT_BUILD/Fobrent.jar" ||
  fail "the installed template is not the built one"

desktop-file-validate "$PREFIX/share/applications/ru.zorq.Fobrent.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$PREFIX/share/metainfo/ru.zorq.Fobrent.metainfo.xml" ||
  fail "appstreamcli validate"
grep -qx 'MimeType=text/plain;' "$PREFIX/share/applications/ru.zorq.Fobrent.desktop" ||
  fail "the menu entry does not offer itself for text files"
# Files opened from the menu entry get the status window and the boxes, not the windowless run.
grep -qx 'Exec=fobrent --window %F' "$PREFIX/share/applications/ru.zorq.Fobrent.desktop" ||
  fail "the menu entry's Exec: $(grep '^Exec=' "$PREFIX/share/applications/ru.zorq.Fobrent.desktop")"

# Every icon is a PNG of the size its folder names, with an alpha channel.
for side in 16 24 32 48 64 72 96 128; do
  icon="$PREFIX/share/icons/hicolor/${side}x$side/apps/fobrent.png"
  file -b "$icon" | grep -q "^PNG image data, $side x $side, 8-bit/color RGBA" ||
    fail "$icon: $(file -b "$icon")"
done

# The manual renders without a warning and names where the books land.
LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$PREFIX/share/man/man1/fobrent.1" 2>"$WORK/man.log"
[ ! -s "$WORK/man.log" ] || fail "the manual has warnings: $(cat "$WORK/man.log")"
grep -q 'Fobrent/out/BOOK/' "$PREFIX/share/man/man1/fobrent.1" ||
  fail "the manual does not say where the books land"
expect_installed_copy_works "$PREFIX/bin/fobrent"
echo "ok: install tree, menu entry, metadata, icons and manual; the installed copy works in ~/Fobrent"
