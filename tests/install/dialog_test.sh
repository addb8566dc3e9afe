#!/bin/sh
# The installed program's dialog: its first start makes ~/Fobrent, the dialog opens there, and
# the book lands in ~/Fobrent/out/, as does a file opened with the menu entry; the install tree
# is left as it was.
. "$(dirname "$0")/../gui/lib.sh"
gui_start 96
PREFIX="$WORK/prefix"
cmake --install "$FOBRENT_BUILD" --prefix "$PREFIX" >"$WORK/install.log" ||
  fail "install failed: $(cat "$WORK/install.log")"
tree=$(cd "$PREFIX" && find . | sort)

# The first start, cancelled: the folder is made, and nothing else.
start_program "$PREFIX/bin"
cancel_dialog
finish_with "Ошибка!!!"
expect_equal "cancelled: exit code" 0 "$EXIT_CODE"
expect_entries "$HOME/Fobrent"

# A bare name typed into the dialog resolves in the folder it opened in.
printf 'Книга в папке программы.\n' >"$HOME/Fobrent/book.txt"
start_program "$PREFIX/bin"
# The status window carries the class the menu entry names, and the program's name as title.
splash=$(find_window "frmSplash")
wm_class=$(sed -n 's/^StartupWMClass=//p' "$PREFIX/share/applications/ru.zorq.Fobrent.desktop")
xprop -id "$splash" WM_CLASS | grep -q "\"$wm_class\"\$" ||
  fail "WM_CLASS $(xprop -id "$splash" WM_CLASS) is not the entry's $wm_class"
expect_equal "the status window's title" Fobrent "$(xdotool getwindowname "$splash")"
choose_file book.txt
# The final box names the book's folder under the home folder as the user would type it.
box=$(find_window "Fobrent" 60)
expect_equal "the final box" "Обработка завершена.

Результат работы в папке ~/Fobrent/out/book.txt/
jar $((($(stat -c %s "$HOME/Fobrent/out/book.txt/book.txt.jar") + 1023) / 1024)) КБ" "$(box_text "$box")"
press "$box" Return
await_exit
expect_equal "exit code" 0 "$EXIT_CODE"
expect_entries "$HOME/Fobrent" book.txt out
expect_entries "$HOME/Fobrent/out/book.txt" book.txt.jar book.txt.jad
expect_equal "the book's text" "$(cat "$HOME/Fobrent/book.txt")" \
  "$(unzip -p "$HOME/Fobrent/out/book.txt/book.txt.jar" 0)"

# The menu entry's command line, as a launcher runs it: %F is the files opened, or nothing
# when the entry itself is started.
exec_line=$(sed -n 's/^Exec=//p' "$PREFIX/share/applications/ru.zorq.Fobrent.desktop")
# start_entry FILE...: starts the entry's command with FILEs for %F, the prefix's bin on PATH.
start_entry() {
  files=""
  for f in "$@"; do files="$files '$f'"; done
  command=$(echo "$exec_line" | sed "s|%F|$files|")
  (cd / && eval "PATH='$PREFIX/bin':\$PATH exec $command" >"$WORK/app.log" 2>&1) &
  APP_PID=$!
}
start_entry
cancel_dialog
finish_with "Ошибка!!!"
expect_equal "the entry with no file: exit code" 0 "$EXIT_CODE"

mkdir -p "$WORK/Мои книги"
printf 'Книга из файлового менеджера.\n' >"$WORK/Мои книги/open with.txt"
start_entry "$WORK/Мои книги/open with.txt"
find_window "frmSplash" >/dev/null
finish_with "Fobrent"
expect_equal "the entry with a file: exit code" 0 "$EXIT_CODE"
expect_entries "$HOME/Fobrent/out" book.txt "open with.txt"
expect_equal "the opened book's text" "$(cat "$WORK/Мои книги/open with.txt")" \
  "$(unzip -p "$HOME/Fobrent/out/open with.txt/open with.txt.jar" 0)"
expect_equal "the install tree" "$tree" "$(cd "$PREFIX" && find . | sort)"
echo "ok: the installed dialog and the menu entry work in ~/Fobrent"
