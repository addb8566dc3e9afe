#!/bin/sh
# When the dialog yields no regular file the program says so, ends with 0 and writes nothing.
# A typed folder (or a link to one) is not among the cases: the dialog opens it instead of
# returning it, so it never reaches the program.
. "$(dirname "$0")/lib.sh"
gui_start 96
B="$WORK/books"
mkdir -p "$B/shelf"
mkfifo "$B/pipe"
ln -s "$B/gone.txt" "$B/dangling.txt"

# case: what the user answers the dialog with
CASES="cancel:
missing:$B/absent.txt
missing folder:$B/no such shelf/absent.txt
fifo:$B/pipe
device:/dev/null
dangling link:$B/dangling.txt"

while IFS=: read -r name answer; do
  P="$WORK/program-$(echo "$name" | tr ' ' -)"
  make_program_folder "$P"
  start_program "$P"
  if [ -z "$answer" ]; then
    cancel_dialog
  else
    choose_file "$answer"
  fi
  finish_with_look "Ошибка!!!"
  expect_equal "$name: exit code" 0 "$EXIT_CODE"
  # Every case shows the same box as the first one.
  [ -n "${first_look:-}" ] || first_look=$BOX_LOOK
  expect_equal "$name: the message box" "$first_look" "$BOX_LOOK"
  expect_entries "$P" fobrent Fobrent.jar
done <<EOF
$CASES
EOF
expect_entries "$B" shelf pipe dangling.txt
[ -p "$B/pipe" ] || fail "the pipe was replaced"

# A typed folder is opened, not returned: the dialog stays and the program goes on waiting.
P="$WORK/program-folder"
make_program_folder "$P"
start_program "$P"
choose_file "$B/shelf"
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "a typed folder ended the program"
[ -z "$(xdotool search --onlyvisible --name '^Ошибка!!!$' 2>/dev/null || true)" ] ||
  fail "a typed folder was taken for a source"
# The first Escape may only close the name completer's list.
for attempt in 1 2 3; do
  dialog=$(xdotool search --onlyvisible --name '^Открыть$' 2>/dev/null | head -n 1 || true)
  [ -n "$dialog" ] || break
  press "$dialog" Escape
  sleep 0.3
done
finish_with "Ошибка!!!"
expect_equal "folder, then cancel: exit code" 0 "$EXIT_CODE"
expect_entries "$P" fobrent Fobrent.jar
echo "ok: no source: cancel, missing names, a pipe, a device and a dangling link"
