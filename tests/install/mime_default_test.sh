#!/bin/sh
# The .deb's menu entry takes no file type over: with a text editor installed, text files still
# open in the editor by default after the package's files are in place, and on a system with no
# such editor they still have no default. An entry that listed text/plain would take both.
. "$(dirname "$0")/lib.sh"
cpack -G DEB --config "$FOBRENT_BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log")"
dpkg-deb -x "$(ls "$WORK"/deb/fobrent_*.deb)" "$WORK/root"
ENTRY="$WORK/root/usr/share/applications/ru.zorq.Fobrent.desktop"
EDITOR_ENTRY=/usr/share/applications/org.xfce.mousepad.desktop
[ -f "$EDITOR_ENTRY" ] || fail "no text editor's menu entry: mousepad is one of the test tools"
mkdir -p "$WORK/user/data" "$WORK/user/config" "$WORK/user/etc"

# default_in SHARE: the default application for text/plain that xdg-mime finds on a system
# whose only data folder is SHARE, for a user with no choices of their own and no desktop. The
# cache is refreshed first, as the package's install does.
default_in() {
  update-desktop-database "$1/applications"
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
    XDG_DATA_DIRS="$1" XDG_DATA_HOME="$WORK/user/data" XDG_CONFIG_HOME="$WORK/user/config" \
    XDG_CONFIG_DIRS="$WORK/user/etc" xdg-mime query default text/plain 2>/dev/null || true
}

# installing WHAT ENTRY EDITOR BEFORE AFTER: on a system with the editor's entry (EDITOR "yes")
# or none, ENTRY is installed beside it; the default is BEFORE before and AFTER after.
installing() {
  # xdg-mime splits its folder lists at spaces.
  share="$WORK/$(echo "$1" | tr ' ' -)/share"
  mkdir -p "$share/applications"
  [ "$3" = no ] || cp "$EDITOR_ENTRY" "$share/applications/"
  expect_equal "$1: before" "$4" "$(default_in "$share")"
  cp "$2" "$share/applications/ru.zorq.Fobrent.desktop"
  expect_equal "$1: after" "$5" "$(default_in "$share")"
}
expect_equal() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

installing "with an editor" "$ENTRY" yes org.xfce.mousepad.desktop org.xfce.mousepad.desktop
installing "with no editor" "$ENTRY" no "" ""
# The test itself sees a takeover: the same entry claiming text/plain becomes the default.
sed 's/^Exec=.*/&\nMimeType=text\/plain;/' "$ENTRY" >"$WORK/claiming.desktop"
installing "an entry that claims text files" "$WORK/claiming.desktop" no "" ru.zorq.Fobrent.desktop
echo "ok: the package leaves the default application for text files as it was"
