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

desktop-file-validate "$PREFIX/share/applications/ru.zorq.Fobrent.desktop" >"$WORK/validate.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$WORK/validate.log")"
[ ! -s "$WORK/validate.log" ] || fail "desktop-file-validate: $(cat "$WORK/validate.log")"
appstreamcli validate --no-net "$PREFIX/share/metainfo/ru.zorq.Fobrent.metainfo.xml" ||
  fail "appstreamcli validate"
DESKTOP="$PREFIX/share/applications/ru.zorq.Fobrent.desktop"
# An entry that lists a type is a candidate for its default application: the entry takes files
# (%F) without claiming text/plain.
! grep -q '^MimeType=' "$DESKTOP" || fail "the menu entry claims types: $(grep '^MimeType=' "$DESKTOP")"
# Files opened from the menu entry get the status window and the boxes, not the windowless run.
grep -qx 'Exec=fobrent --window %F' "$DESKTOP" || fail "the menu entry's Exec: $(grep '^Exec=' "$DESKTOP")"
# The window class the program's windows carry: Qt's class is the application's name.
grep -qx 'StartupWMClass=Fobrent' "$DESKTOP" || fail "StartupWMClass: $(grep '^StartupWMClass' "$DESKTOP")"

# Every icon is a PNG of the size its folder names, with an alpha channel; the scalable one is SVG.
for side in $ICON_SIZES; do
  icon="$PREFIX/share/icons/hicolor/${side}x$side/apps/fobrent.png"
  file -b "$icon" | grep -q "^PNG image data, $side x $side, 8-bit/color RGBA" ||
    fail "$icon: $(file -b "$icon")"
done
svg="$PREFIX/share/icons/hicolor/scalable/apps/fobrent.svg"
file -b "$svg" | grep -q 'SVG' || fail "$svg: $(file -b "$svg")"
grep -q '<path' "$svg" || fail "$svg draws nothing"

# The metainfo names the licences and shows the status window.
META="$PREFIX/share/metainfo/ru.zorq.Fobrent.metainfo.xml"
for tag in project_license metadata_license screenshot; do
  grep -q "<$tag[ >]" "$META" || fail "the metainfo has no $tag"
done

# The manual, compressed, renders without a warning, passes mandoc's lint and names where the
# books land.
MAN="$PREFIX/share/man/man1/fobrent.1.gz"
gzip -t "$MAN" || fail "the manual is not gzip"
zcat "$MAN" >"$WORK/fobrent.1"
LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$WORK/fobrent.1" 2>"$WORK/man.log"
[ ! -s "$WORK/man.log" ] || fail "the manual has warnings: $(cat "$WORK/man.log")"
mandoc -T lint "$WORK/fobrent.1" >"$WORK/mandoc.log" 2>&1 || true
[ ! -s "$WORK/mandoc.log" ] || fail "mandoc -T lint: $(cat "$WORK/mandoc.log")"
grep -q 'Fobrent/out/BOOK/' "$WORK/fobrent.1" || fail "the manual does not say where the books land"
grep -q '^\.SH SEE ALSO' "$WORK/fobrent.1" || fail "the manual has no SEE ALSO"

# The manual and the metadata name the version the installed program reports.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$PREFIX/bin/fobrent" --version </dev/null) ||
  fail "the installed program's --version failed"
case $version in
  "fobrent "[0-9]*) version=${version#fobrent } ;;
  *) fail "the installed program's --version: $version" ;;
esac
man_version=$(sed -n '1s/^\.TH FOBRENT 1 [^ ]* "Fobrent \([^"]*\)" .*/\1/p' "$WORK/fobrent.1")
[ "$man_version" = "$version" ] || fail "the manual is of version '$man_version', the program $version"
meta_version=$(sed -n 's/^ *<release version="\([^"]*\)".*/\1/p' "$META" | head -n 1)
[ "$meta_version" = "$version" ] ||
  fail "the metainfo's newest release is '$meta_version', the program $version"
expect_installed_copy_works "$PREFIX/bin/fobrent"
echo "ok: install tree, menu entry, metadata, icons and manual; the installed copy works in ~/Fobrent"
