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
# With the network and without: no address in it that could fail to answer.
appstreamcli validate --no-net "$PREFIX/share/metainfo/ru.zorq.Fobrent.metainfo.xml" ||
  fail "appstreamcli validate --no-net"
appstreamcli validate "$PREFIX/share/metainfo/ru.zorq.Fobrent.metainfo.xml" ||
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

# The metainfo names the licences, and the documents the program takes, in both languages.
META="$PREFIX/share/metainfo/ru.zorq.Fobrent.metainfo.xml"
for tag in project_license metadata_license; do
  grep -q "<$tag[ >]" "$META" || fail "the metainfo has no $tag"
done
for file in "$META" "$PREFIX/share/applications/ru.zorq.Fobrent.desktop"; do
  for kind in FB2 EPUB HTML DOCX ODT; do
    [ "$(grep -c "$kind" "$file")" -ge 2 ] || fail "$file does not name $kind in both languages"
  done
done
# No host that is only a placeholder, nor any address to fetch, anywhere in the install.
! grep -rIlE 'example\.(org|com|net)|https?://[^ ]*\.(png|jpg|svg)' "$PREFIX" ||
  fail "a placeholder host or a remote image: $(grep -rIlE 'example\.(org|com|net)|https?://[^ ]*\.(png|jpg|svg)' "$PREFIX")"
for gz in "$PREFIX"/share/man/man1/fobrent.1.gz "$PREFIX"/share/man/ru/man1/fobrent.1.gz \
  "$PREFIX"/share/doc/fobrent/changelog.Debian.gz; do
  ! zcat "$gz" | grep -qE 'example\.(org|com|net)' || fail "$gz names a placeholder host"
done

# The manuals, English and Russian, compressed, render without a warning, pass mandoc's lint,
# name where the books land and every option, each under a paragraph of its own.
for lang in "" ru; do
  MAN="$PREFIX/share/man/${lang:+$lang/}man1/fobrent.1.gz"
  page="$WORK/fobrent${lang:+.$lang}.1"
  gzip -t "$MAN" || fail "$MAN is not gzip"
  zcat "$MAN" >"$page"
  LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$page" 2>"$WORK/man.log"
  [ ! -s "$WORK/man.log" ] || fail "$MAN has warnings: $(cat "$WORK/man.log")"
  mandoc -T lint "$page" >"$WORK/mandoc.log" 2>&1 || true
  [ ! -s "$WORK/mandoc.log" ] || fail "mandoc -T lint $MAN: $(cat "$WORK/mandoc.log")"
  grep -q 'Fobrent/out/' "$page" || fail "$MAN does not say where the books land"
  for option in out best quiet jobs force max\\\\-jar verbose window help version; do
    grep -B1 "\\\\-\\\\-$option" "$page" | grep -q '^\.TP' || fail "$MAN: --$option has no paragraph of its own"
  done
  for kind in FB2 EPUB HTML DOCX ODT; do
    grep -q "$kind" "$page" || fail "$MAN does not name $kind"
  done
done
grep -q '^\.SH SEE ALSO' "$WORK/fobrent.1" || fail "the manual has no SEE ALSO"
grep -q '^\.SH "СМ. ТАКЖЕ"' "$WORK/fobrent.ru.1" || fail "the Russian manual has no SEE ALSO"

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
