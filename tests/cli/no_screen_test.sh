#!/bin/sh
# The dialog or --window with no display, or a display nobody answers: our message alone, none
# of Qt's before it, exit code 1, no abort of Qt's, and nothing written.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
printf 'Книга.\n' >"$WORK/book.txt"

# A display number no server listens on.
n=4242
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

for display in "" ":$n"; do
  for args in "--window book.txt" "--window" ""; do
    CODE=0
    # shellcheck disable=SC2086
    (cd "$WORK" && env -u WAYLAND_DISPLAY DISPLAY="$display" "$P/fobrent" $args) \
      >"$WORK/out" 2>"$WORK/err" </dev/null || CODE=$?
    expect_equal "'$display' $args: exit code" 1 "$CODE"
    prefix="fobrent: ${args:+--window: }"
    expect_equal "'$display' $args: stderr" "${prefix}не удалось открыть окно: нет связи с экраном
Без окна книги делает команда fobrent ФАЙЛ..." "$(cat "$WORK/err")"
    [ ! -s "$WORK/out" ] || fail "'$display' $args: stdout: $(cat "$WORK/out")"
    expect_entries "$P" fobrent Fobrent.jar
    [ ! -e "$HOME/Fobrent" ] || fail "'$display' $args: wrote ~/Fobrent"
  done
done
# The file list without --window still needs no display.
cli "$P" book.txt
expect_equal "no --window: exit code" 0 "$CODE"
echo "ok: the dialog and --window with no screen say so and end with 1"
