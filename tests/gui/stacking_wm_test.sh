#!/bin/sh
# Under a real window manager the file dialog and every box stay above the status window,
# however the user clicks, and the status window stays above other programs' windows.
. "$(dirname "$0")/lib.sh"
FOBRENT_WM=openbox
gui_start 144
P="$WORK/program"
mkdir -p "$WORK/books"
printf 'text' >"$WORK/books/war.txt"
truncate -s 2G "$WORK/books/huge.txt"

# Another program's window, activated where the status window lies.
xmessage -buttons "" -name other -title other -geometry 600x300+340+360 "another program" &
OTHER_PID=$!
other=$(find_window other 60)
trap 'kill $OTHER_PID 2>/dev/null; gui_cleanup' EXIT

# expect_on_top WINDOW WHAT: WINDOW is above the status window, which is above the other
# program, also once the status window and then the other program were raised and activated.
expect_on_top() {
  expect_above "$1" "$splash" "$2"
  expect_above "$splash" "$other" "$2: the status window and another program"
  xdotool windowraise "$splash" windowactivate "$splash" 2>/dev/null || true
  sleep 0.2
  expect_above "$1" "$splash" "$2, once the status window was raised"
  xdotool windowraise "$other" windowactivate "$other" 2>/dev/null || true
  sleep 0.2
  expect_above "$1" "$splash" "$2, once another program was raised"
  expect_above "$splash" "$other" "$2: the status window, once another program was raised"
}

# start: a fresh program folder, the program started, and the dialog checked.
start() {
  rm -rf "$P"
  make_program_folder "$P"
  start_program "$P"
  splash=$(find_window "frmSplash")
  dialog=$(find_window "Открыть")
  expect_on_top "$dialog" "the dialog"
}

# end_with TITLE WHAT CODE: the box titled TITLE is on top; OK ends the program with CODE.
end_with() {
  box=$(find_window "$1" 60)
  expect_on_top "$box" "$2"
  press "$box" Return
  await_exit
  expect_equal "$2: exit code" "$3" "$EXIT_CODE"
}

start
cancel_dialog
end_with "Ошибка!!!" "M1" 0

start
choose_file "$WORK/books/war.txt"
end_with "Fobrent" "M3" 0

start
mkdir -p "$P/out/war.txt"
choose_file "$WORK/books/war.txt"
end_with "Ошибка!!!" "M2" 0

start
choose_file "$WORK/books/huge.txt"
end_with "Ошибка!!!" "a refusal" 0

start
rm "$P/Fobrent.jar"
choose_file "$WORK/books/war.txt"
end_with "Application Error" "the error box" 1
echo "ok: the dialog and every box above the status window, and it above other programs"
