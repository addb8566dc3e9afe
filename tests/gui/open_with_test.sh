#!/bin/sh
# fobrent --window FILE..., as the menu entry opens files: the status window and the dialog's
# boxes for each file in turn, with no file dialog; the book is the dialog's, byte for byte.
. "$(dirname "$0")/lib.sh"
gui_start 96
B="$WORK/books"
mkdir -p "$B"
i=0
while [ $i -lt 400 ]; do
  printf 'Строка %d книги, что открыли из файлового менеджера.\n' $i
  i=$((i + 1))
done >"$B/war.txt"
printf 'Вторая книга.\n' >"$B/peace.txt"

# expect_no_dialog WHAT: fails if the file dialog is on screen.
expect_no_dialog() {
  [ -z "$(xdotool search --onlyvisible --name '^Открыть$' 2>/dev/null || true)" ] ||
    fail "$1: the file dialog was opened"
}

# One file: the status window shows, the final box over it, and the book is made.
P="$WORK/program"
make_program_folder "$P"
start_program "$P" --window "$B/war.txt"
find_window "frmSplash" >/dev/null
find_window "Fobrent" 60 >/dev/null
expect_no_dialog "one file"
find_window "frmSplash" >/dev/null
finish_with "Fobrent"
expect_equal "one file: exit code" 0 "$EXIT_CODE"
expect_entries "$P" fobrent Fobrent.jar out
expect_entries "$P/out/war.txt" war.txt.jar war.txt.jad
# The same book made through the dialog.
D="$WORK/program-dialog"
make_program_folder "$D"
expect_equal "the dialog's run: exit code" 0 "$(run_conversion "$D" "$B/war.txt")"
python3 "$FOBRENT_SOURCE/tests/cli/same_jar.py" "$D/out/war.txt/war.txt.jar" \
  "$P/out/war.txt/war.txt.jar" || fail "the jar is not the dialog's"
cmp -s "$D/out/war.txt/war.txt.jad" "$P/out/war.txt/war.txt.jad" || fail "the jad is not the dialog's"

# A missing file gets the dialog's own refusal, its name on a line of its own as it was given
# (lexically normal), and nothing is written; no book was made, so the exit status says so.
P="$WORK/program-missing"
make_program_folder "$P"
start_program "$P" --window "$B/./shelf/../absent.txt"
box=$(find_window "Ошибка!!!" 60)
expect_no_dialog "a missing file"
expect_equal "a missing file: the box" "Не удалось найти исходный файл
$B/absent.txt" "$(box_text "$box")"
press "$box" Return
await_exit
expect_equal "a missing file: exit code" 1 "$EXIT_CODE"
expect_entries "$P" fobrent Fobrent.jar

# Files in turn, named relative to the start's folder (/): a refusal between two books does
# not stop the next one, and the second name still resolves once the first run moved away.
P="$WORK/program-several"
make_program_folder "$P"
start_program "$P" --window "${B#/}/war.txt" "${B#/}/absent.txt" "${B#/}/peace.txt"
confirm_box "Fobrent"
box=$(find_window "Ошибка!!!" 60)
expect_equal "several files: the refusal" "Не удалось найти исходный файл
${B#/}/absent.txt" "$(box_text "$box")"
press "$box" Return
finish_with "Fobrent"
expect_equal "several files, one refused: exit code" 1 "$EXIT_CODE"
expect_entries "$P/out" war.txt peace.txt
expect_equal "the second book" "$(cat "$B/peace.txt")" "$(unzip -p "$P/out/peace.txt/peace.txt.jar" 0)"

# Every file a book: 0.
P="$WORK/program-all"
make_program_folder "$P"
start_program "$P" --window "$B/war.txt" "$B/peace.txt"
confirm_box "Fobrent"
finish_with "Fobrent"
expect_equal "every file a book: exit code" 0 "$EXIT_CODE"
expect_entries "$P/out" war.txt peace.txt

# A failure shows the error box and ends with 1, as the dialog's run does.
P="$WORK/program-no-template"
make_program_folder "$P"
rm "$P/Fobrent.jar"
start_program "$P" --window "$B/war.txt"
finish_with "Application Error"
expect_equal "no template: exit code" 1 "$EXIT_CODE"
expect_entries "$P" fobrent
expect_entries "$B" war.txt peace.txt
echo "ok: --window makes each given book through the status window and the dialog's boxes"
