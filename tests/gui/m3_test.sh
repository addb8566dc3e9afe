#!/bin/sh
# A whole conversion through the real program: the dialog, the final box and the book folder.
# The box names the folder the book is in (the home folder as ~) and the jar's size, and offers
# to open the folder where xdg-open is there.
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books" "$WORK/bin" "$WORK/no-bin"
head -c 40000 /dev/urandom >"$WORK/books/war.txt"
# A stand-in file manager that notes what it was asked to open.
printf '#!/bin/sh\nprintf "%%s|" "$@" >>"%s/opened"\n' "$WORK" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"

# start_with_path PATH DIR: starts DIR/fobrent with the dialog and PATH as its search path.
start_with_path() {
  saved=$PATH
  PATH=$1
  start_program "$2"
  PATH=$saved
}

# expect_final WHAT FOLDER JAR: fails unless the final box names FOLDER as the book's, and the
# size of its jar JAR in whole kilobytes, rounded up.
expect_final() {
  box=$(find_window "Fobrent" 60)
  text=$(box_text "$box")
  expect_equal "$1: the final box" "Обработка завершена.

Результат работы в папке $2
jar $((($(stat -c %s "$3") + 1023) / 1024)) КБ" "$text"
}

# A build copy outside the home folder: the full path. Return takes the default, OK.
start_with_path "$WORK/bin:$PATH" "$P"
choose_file "$WORK/books/war.txt"
expect_final "build copy" "$P/out/war.txt/" "$P/out/war.txt/war.txt.jar"
press "$box" Return
await_exit
expect_equal "exit code" 0 "$EXIT_CODE"
[ ! -e "$WORK/opened" ] || fail "OK opened the folder: $(cat "$WORK/opened")"
[ -f "$P/out/war.txt/war.txt.jar" ] || fail "no jar"
[ -f "$P/out/war.txt/war.txt.jad" ] || fail "no jad"
size=$(stat -c %s "$P/out/war.txt/war.txt.jar")
grep -q "^MIDlet-Jar-Size: $size\$" "$P/out/war.txt/war.txt.jad" || fail "jad size is not $size"
for f in 0 1 2 size war.txt.lst war.txt.jar war.txt.jad; do
  [ ! -e "$P/$f" ] || fail "temporary $f left in the program folder"
done

# A copy in the home folder, its book opened with the second button.
H="$HOME/Книги и программа"
make_program_folder "$H"
start_with_path "$WORK/bin:$PATH" "$H"
choose_file "$WORK/books/war.txt"
expect_final "in the home folder" "~/Книги и программа/out/war.txt/" "$H/out/war.txt/war.txt.jar"
click_last_button "$box"
await_exit
expect_equal "open the folder: exit code" 0 "$EXIT_CODE"
i=0
until [ -s "$WORK/opened" ] || [ $i -gt 50 ]; do
  sleep 0.1
  i=$((i + 1))
done
expect_equal "the folder opened" "$H/out/war.txt|" "$(cat "$WORK/opened" 2>/dev/null)"

# No xdg-open: OK alone.
rm "$WORK/opened"
Q="$WORK/program-no-file-manager"
make_program_folder "$Q"
start_with_path "$WORK/no-bin" "$Q"
choose_file "$WORK/books/war.txt"
expect_final "no file manager" "$Q/out/war.txt/" "$Q/out/war.txt/war.txt.jar"
# OK is the only button, and the last.
click_last_button "$box"
await_exit
expect_equal "no file manager: exit code" 0 "$EXIT_CODE"
echo "ok: whole conversion; the final box names the book's folder and opens it on request"
