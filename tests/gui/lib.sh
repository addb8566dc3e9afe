# Shared helpers for the GUI tests: each test gets its own Xvfb, HOME and program folder.
# Source it, then call gui_start. Needs FOBRENT_BIN (the built program), FOBRENT_WINDOW_MODULE
# and FOBRENT_DOCUMENT_MODULE (its modules) and, optionally, FOBRENT_TEMPLATE (the built
# Fobrent.jar). With FOBRENT_WM=openbox the server gets a real window manager, which stacks and focuses windows as
# a desktop does.

set -eu

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

gui_cleanup() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -z "${WORK:-}" ] || rm -rf "$WORK"
}

# gui_start [DPI]: starts a private X server at DPI (default 96) and a scratch folder $WORK.
gui_start() {
  dpi=${1:-96}
  WORK=$(mktemp -d /tmp/fobrent-gui-XXXXXX)
  trap gui_cleanup EXIT
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  i=0
  while [ ! -s "$WORK/display" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    sleep 0.1
  done
  DISPLAY=:$(cat "$WORK/display")
  export DISPLAY
  # Qt reads the screen density from Xft.dpi.
  echo "Xft.dpi: $dpi" | xrdb -merge
  # Qt's file dialog keeps its settings under HOME.
  HOME="$WORK/home"
  XDG_RUNTIME_DIR="$WORK/run"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # No session bus: Qt would otherwise have one started, which outlives the program, inherits
  # what a test preloads into it and writes in the test's folders.
  DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-session-bus"
  export HOME XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS
  unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
  WM_PID=
  case "${FOBRENT_WM:-}" in
    "") ;;
    openbox) start_openbox ;;
    *) fail "unknown window manager '$FOBRENT_WM'" ;;
  esac
}

# start_openbox: starts openbox on $DISPLAY and returns once it manages the screen.
start_openbox() {
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  i=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "openbox did not start: $(cat "$WORK/openbox.log")"
    sleep 0.1
  done
}

# stacking: prints the managed windows' ids, bottom first, as the window manager stacks them.
stacking() {
  xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/, /\n/g' |
    while read -r id; do printf '%d\n' "$id"; done
}

# expect_above UPPER LOWER WHAT: fails unless window UPPER is stacked above window LOWER.
expect_above() {
  order=$(stacking)
  up=$(echo "$order" | grep -n -x "$1" | cut -d: -f1)
  low=$(echo "$order" | grep -n -x "$2" | cut -d: -f1)
  [ -n "$up" ] && [ -n "$low" ] || fail "$3: not both managed; stacking: $(echo $order)"
  [ "$up" -gt "$low" ] || fail "$3: $1 lies below $2; stacking: $(echo $order)"
}

# make_program_folder DIR: puts the program, its window and documents modules and its template
# into DIR.
make_program_folder() {
  mkdir -p "$1"
  cp "$FOBRENT_BIN" "$1/fobrent"
  cp "$FOBRENT_WINDOW_MODULE" "$1/libfobrent_window.so"
  cp "$FOBRENT_DOCUMENT_MODULE" "$1/libfobrent_documents.so"
  if [ -n "${FOBRENT_TEMPLATE:-}" ] && [ -f "$FOBRENT_TEMPLATE" ]; then
    cp "$FOBRENT_TEMPLATE" "$1/Fobrent.jar"
  else
    make_minimal_template "$1/Fobrent.jar"
  fi
}

# make_minimal_template JAR: a manifest-first jar with a class and an icon.
make_minimal_template() {
  t=$(mktemp -d "$WORK/template-XXXXXX")
  mkdir -p "$t/META-INF"
  printf 'Manifest-Version: 1.0\r\nMIDlet-1: Fobrent, Fobrent.png, Fobrent\r\nMIDlet-Name: Fobrent\r\nMIDlet-Vendor: Zorq\r\nMIDlet-Version: 2.1\r\n\r\n' \
    >"$t/META-INF/MANIFEST.MF"
  printf '\312\376\272\276' >"$t/Fobrent.class"
  printf '\211PNG' >"$t/Fobrent.png"
  (cd "$t" && zip -q -X "$1" META-INF/MANIFEST.MF Fobrent.class Fobrent.png)
  rm -rf "$t"
}

# start_program DIR [ARG...]: starts DIR/fobrent with ARGs from an unrelated working folder (/).
start_program() {
  program=$1
  shift
  (cd / && exec "$program/fobrent" "$@" >"$WORK/app.log" 2>&1) &
  APP_PID=$!
}

# is_status_window WINDOW: true when WINDOW is the status window. Its title is the program's
# name, as the final box's is; its role keeps the design's name.
is_status_window() {
  xprop -id "$1" WM_WINDOW_ROLE 2>/dev/null | grep -q '"frmSplash"'
}

# find_window TITLE [SECONDS [PID]]: prints the id of the window titled exactly TITLE (shown by
# process PID, if given), or fails; "frmSplash" names the status window, which no other title
# finds. xdotool prints nothing when a window closes during its search, so one empty answer
# proves nothing.
find_window() {
  tries=$((${2:-20} * 10))
  title=$1
  [ "$1" != frmSplash ] || title=Fobrent
  while [ "$tries" -gt 0 ]; do
    for id in $(xdotool search --all --onlyvisible ${3:+--pid "$3"} --name "^$title\$" \
      2>/dev/null || true); do
      if is_status_window "$id"; then
        [ "$1" = frmSplash ] || continue
      else
        [ "$1" != frmSplash ] || continue
      fi
      echo "$id"
      return 0
    done
    tries=$((tries - 1))
    sleep 0.1
  done
  fail "no window titled '$1'; windows: $(window_titles)"
}

# window_titles: the titles of all visible windows, for messages.
window_titles() {
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    printf '[%s] ' "$(xdotool getwindowname "$w")"
  done
}

# focus WINDOW: gives the window the keyboard, through the window manager when there is one.
focus() {
  if [ -n "${WM_PID:-}" ]; then
    xdotool windowactivate --sync "$1" 2>/dev/null || true
  else
    xdotool windowfocus --sync "$1" 2>/dev/null || true
  fi
}

# press WINDOW KEY: focuses the window and sends it a key.
press() {
  focus "$1"
  xdotool key --clearmodifiers "$2"
}

# choose_file PATH: types PATH into the open dialog and confirms it.
choose_file() {
  dialog=$(find_window "Открыть")
  type_name "$dialog" "$1"
}

# type_name DIALOG PATH: types PATH into the dialog's name field, then Return. The name's
# completion list must not open while the keys come: each time it opens or closes it takes the
# keyboard, Qt loses track of the field's focus when that happens faster than it keeps up, and
# the dialog then rewrites the name and opens a folder on Return. So the name goes in behind a
# space, which no entry starts with, and the space is taken away last.
type_name() {
  focus "$1"
  sleep 0.2
  xdotool type --clearmodifiers --delay 2 " $2"
  xdotool key --clearmodifiers Home Delete Return
}

# cancel_dialog: closes the open dialog with Escape.
cancel_dialog() {
  press "$(find_window "Открыть")" Escape
}

# confirm_box TITLE: waits for the message box titled TITLE and presses its OK.
confirm_box() {
  press "$(find_window "$1" "${2:-60}")" Return
}

# box_text WINDOW: prints the text of the message box WINDOW at 96 dpi, selected with the mouse
# as a user would copy it (line breaks as LF).
box_text() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  tries=10
  while [ "$tries" -gt 0 ]; do
    xdotool mousemove --window "$1" 66 16 mousedown 1
    sleep 0.1
    xdotool mousemove --window "$1" 200 40
    sleep 0.1
    xdotool mousemove --window "$1" $((WIDTH - 5)) $((HEIGHT - 40))
    sleep 0.1
    xdotool mouseup 1
    text=$(xclip -o -selection primary -t UTF8_STRING 2>/dev/null || true)
    if [ -n "$text" ]; then
      printf '%s\n' "$text"
      return 0
    fi
    tries=$((tries - 1))
    sleep 0.2
  done
  fail "no text could be selected in box $1"
}

# click_last_button WINDOW: clicks the rightmost button of the message box WINDOW at 96 dpi.
click_last_button() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --window "$1" $((WIDTH - 50)) $((HEIGHT - 22)) click 1
}

# volumes_word N: the word for N volumes: 1 том, 2 тома, 5 томов, 21 том.
volumes_word() {
  case $1 in
    *1[1234]) echo томов ;;
    *1) echo том ;;
    *[234]) echo тома ;;
    *) echo томов ;;
  esac
}

# wait_exit [SECONDS]: waits for the program to end and prints its exit code.
wait_exit() {
  await_exit "$@"
  echo "$EXIT_CODE"
}

# expect_equal WHAT EXPECTED ACTUAL
expect_equal() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

# run_conversion DIR SOURCE: converts SOURCE with the program in DIR; returns its exit code.
run_conversion() {
  start_program "$1"
  choose_file "$2"
  confirm_box "Fobrent"
  wait_exit
}

# await_exit [SECONDS]: like wait_exit, for a program started in this shell (a $(...) subshell
# cannot wait for it); sets EXIT_CODE.
await_exit() {
  tries=$((${1:-30} * 10))
  while kill -0 "$APP_PID" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -le 0 ] && fail "the program did not exit; windows: $(window_titles)"
    sleep 0.1
  done
  EXIT_CODE=0
  wait "$APP_PID" || EXIT_CODE=$?
  APP_PID=
}

# finish_with TITLE [SECONDS]: confirms the box titled TITLE and sets EXIT_CODE once the program ended.
finish_with() {
  box=$(find_window "$1" "${2:-60}") || exit 1
  press "$box" Return
  await_exit
}

# finish_with_look TITLE: like finish_with, and sets BOX_LOOK to a digest of the box's pixels,
# which tells boxes with the same title but different texts apart.
finish_with_look() {
  box=$(find_window "$1" 60) || exit 1
  sleep 0.2
  BOX_LOOK=$(window_pixels "$box" | sha256sum | cut -c 1-16)
  press "$box" Return
  await_exit
}

# move_away WINDOW: moves a window off the screen so that it covers nothing.
move_away() {
  xdotool windowmove --sync "$1" 1400 0 2>/dev/null || xdotool windowmove "$1" 1400 0
}

# window_pixels WINDOW: prints the window's pixels as "X Y #RRGGBB" lines.
window_pixels() {
  import -window "$1" png:- | png_pixels
}

# png_pixels: prints the pixels of the PNG image on standard input as "X Y #RRGGBB" lines.
png_pixels() {
  convert png:- -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\):.*\(#[0-9A-Fa-f]\{6\}\).*/\1 \2 \3/p'
}

# folder_digest DIR: prints every entry under DIR with its type and, for files, its checksum.
folder_digest() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p %l\n' | sort &&
    find . -type f -exec sha256sum {} + | sort -k 2)
}

# expect_entries DIR NAME...: fails unless DIR holds exactly the entries NAME... (top level).
expect_entries() {
  dir=$1
  shift
  # "fobrent" stands for the program with its modules beside it.
  want=$(printf '%s\n' "$@" |
    sed 's/^fobrent$/fobrent\nlibfobrent_documents.so\nlibfobrent_window.so/' | sort)
  got=$(cd "$dir" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
  [ "$want" = "$got" ] || fail "$dir holds [$(echo $got)], expected [$(echo $want)]"
}

# map_keys TEXT: gives every non-ASCII character of TEXT a key of its own. Call it before
# start_program: xdotool's own per-character remapping races the program reading the keymap.
map_keys() {
  free=$(xmodmap -pke | awk 'NF == 3 && $2 > 8 { print $2 }')
  map=""
  for c in $(printf '%s' "$1" | LC_ALL=C.UTF-8 grep -o '[^ -~]' | sort -u); do
    code=$(printf '%s' "$c" | iconv -f UTF-8 -t UTF-32BE | od -An -tx1 | tr -d ' \n' |
      sed 's/^0*//')
    key=${free%%[!0-9]*}
    [ -n "$key" ] || fail "no free key for '$c'"
    free=$(echo $free | cut -s -d ' ' -f 2-)
    map="${map}keycode $key = U$code U$code
"
  done
  [ -z "$map" ] || printf '%s' "$map" | xmodmap -
}
