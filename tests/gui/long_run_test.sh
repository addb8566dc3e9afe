#!/bin/sh
# A long run on one core: the status window shows each stage as it comes, the document's
# conversion included, and is drawn anew when it is moved; Escape on it, or its close by the
# window manager, stops the run as SIGTERM does: nothing of the run is left, out/ stays as it
# was, no other book is begun, and the program ends by that signal.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
B="$WORK/books"
mkdir -p "$B"
# Seconds of work on one core: a document of 200 MB that is nearly all markup, and 2 GB of
# text (the most a book may have) that take no room.
{
  printf '<html><body>\n'
  yes '<div class="a"><span>а</span> <i>б</i><br/></div>' | head -c 200000000
  printf '</body></html>\n'
} >"$B/long.html"
truncate -s 2000000000 "$B/long.txt"
printf 'Короткая книга.\n' >"$B/short.txt"
printf 'Следующая книга.\n' >"$B/next.txt"
# A book made before, which out/ keeps.
(cd / && "$P/fobrent" -q "$B/short.txt") || fail "the book made before failed"
out_before=$(folder_digest "$P/out")

# The window above the bar at 96 dpi holds the picture and the stage text.
BAR_TOP=33

# above_bar: a digest of the pixels ("X Y #RRGGBB" lines) above the bar.
above_bar() {
  awk -v top=$BAR_TOP '$2 < top' | sha256sum | cut -c 1-16
}

# look_at STAGE: the digest of the window at STAGE, as the window alone draws it.
look_at() {
  QT_ENABLE_HIGHDPI_SCALING=0 "$FOBRENT_BUILD/tests/status_look" "$WORK/look.png" "$1" 10 \
    >"$WORK/look.log" 2>&1 || fail "status_look: $(cat "$WORK/look.log")"
  png_pixels <"$WORK/look.png" | above_bar
}
CONVERTING=$(look_at "Преобразование документа")
CUTTING=$(look_at "Разбивка на куски по 15kb")

# start_long [ARG...]: starts the program on one core.
start_long() {
  (cd / && exec taskset -c 0 "$P/fobrent" "$@" >"$WORK/app.log" 2>&1) &
  APP_PID=$!
}

# await_look WINDOW LOOK WHAT: waits until WINDOW shows LOOK while the program runs.
await_look() {
  tries=150
  until [ "$(window_pixels "$1" 2>/dev/null | above_bar)" = "$2" ]; do
    kill -0 "$APP_PID" 2>/dev/null || fail "$3: the program ended first: $(cat "$WORK/app.log")"
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$3: not on the window"
    sleep 0.1
  done
}

# place_of WINDOW: prints where WINDOW stands on the screen, "X Y".
place_of() {
  xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left [XY]: *//p' | xargs
}

# move_to WINDOW X Y: moves WINDOW and waits until it stands at X, Y.
move_to() {
  xdotool windowmove "$1" "$2" "$3"
  tries=100
  until [ "$(place_of "$1")" = "$2 $3" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the window was not moved to $2, $3: $(xwininfo -id "$1")"
    sleep 0.1
  done
}

# expect_stopped BOOK WHAT: the program ends as by SIGTERM, leaving nothing of BOOK's run.
expect_stopped() {
  await_exit 60
  expect_equal "$2: exit code" 143 "$EXIT_CODE"
  expect_clean "$P" "$1"
  expect_equal "$2: out/" "$out_before" "$(folder_digest "$P/out")"
  echo "$2: stopped, nothing left"
}

# Escape while the document converts, chosen in the dialog: nothing is written yet. Before, the
# window shows the stage, and is drawn anew where it was off the screen.
start_long
choose_file "$B/long.html"
splash=$(find_window frmSplash)
await_look "$splash" "$CONVERTING" "the document's stage"
move_to "$splash" 1250 1000
move_to "$splash" 100 100
await_look "$splash" "$CONVERTING" "the document's stage after a move off the screen and back"
press "$splash" Escape
expect_stopped long.html "Escape while the document converts"

# Escape while the text is cut, the first of two books given: the run takes back what it wrote.
# A second Escape, while it does, must not end it before it has.
start_long --window "$B/long.txt" "$B/next.txt"
splash=$(find_window frmSplash)
await_look "$splash" "$CUTTING" "the cutting stage"
[ -n "$(work_folders "$P")" ] || fail "the run writes, but no work folder is there"
focus "$splash"
xdotool key --clearmodifiers Escape Escape
expect_stopped long.txt "Escape while the text is cut"

# The window manager's close of the window (Alt+F4), likewise.
if [ -n "$WM_PID" ]; then
  start_long --window "$B/long.txt"
  splash=$(find_window frmSplash)
  await_look "$splash" "$CUTTING" "the cutting stage"
  focus "$splash"
  xdotool key --clearmodifiers alt+F4
  expect_stopped long.txt "Alt+F4 while the text is cut"
fi
echo "ok: the window answers through a long run, and Escape or its close stops the run"
