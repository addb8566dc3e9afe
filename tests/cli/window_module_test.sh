#!/bin/sh
# The window's module: found beside the program or in an install's module folder, never in the
# current folder or the library path; one that cannot be loaded is told, with exit code 1 and
# nothing written.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
INSTALLED="$WORK/$FOBRENT_MODULE_DIR/libfobrent_window.so"
SHIM="$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so"
printf 'Книга.\n' >"$WORK/book.txt"

# setup NAME: the program folder with the module NAME says: missing, empty, no entry (a library
# without it), stray (missing, but a good one in the current folder and the library path) or
# shadowed (a broken one beside, a good one installed).
setup() {
  rm -rf "$P" "$WORK/lib" "$WORK/libfobrent_window.so"
  make_program_folder "$P"
  case $1 in
    missing) rm "$P/libfobrent_window.so" ;;
    empty) : >"$P/libfobrent_window.so" ;;
    no_entry) cp "$SHIM" "$P/libfobrent_window.so" ;;
    stray) mv "$P/libfobrent_window.so" "$WORK/libfobrent_window.so" ;;
    shadowed)
      mkdir -p "$(dirname "$INSTALLED")"
      cp "$FOBRENT_WINDOW_MODULE" "$INSTALLED"
      : >"$P/libfobrent_window.so"
      ;;
  esac
}

while IFS='|' read -r name path why; do
  for args in "" "--window book.txt"; do
    setup "$name"
    before=$(cd "$P" && ls -A)
    CODE=0
    # shellcheck disable=SC2086
    (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH="$WORK" "$P/fobrent" $args) \
      >"$WORK/out" 2>"$WORK/err" </dev/null || CODE=$?
    expect_equal "$name '$args': exit code" 1 "$CODE"
    prefix="fobrent: ${args:+--window: }"
    expect_equal "$name '$args': stderr" "${prefix}не удалось загрузить окно: «$path»: $why
Без окна книги делает команда fobrent ФАЙЛ..." "$(cat "$WORK/err")"
    [ ! -s "$WORK/out" ] || fail "$name '$args': stdout: $(cat "$WORK/out")"
    expect_equal "$name '$args': the program folder" "$before" "$(cd "$P" && ls -A)"
    [ ! -e "$HOME/Fobrent" ] || fail "$name '$args': wrote ~/Fobrent"
  done
done <<EOF_CASES
missing|$INSTALLED|Нет такого файла или каталога
empty|$P/libfobrent_window.so|модуль не загружается (file too short)
no_entry|$P/libfobrent_window.so|в модуле нет входа fobrent_window_main
stray|$INSTALLED|Нет такого файла или каталога
shadowed|$P/libfobrent_window.so|модуль не загружается (file too short)
EOF_CASES

# An install's layout: the module in its folder is loaded, and it is Qt that finds no screen.
setup missing
mkdir -p "$(dirname "$INSTALLED")"
cp "$FOBRENT_WINDOW_MODULE" "$INSTALLED"
cli "$P"
expect_equal "installed: exit code" 1 "$CODE"
grep -qx "fobrent: не удалось открыть окно: нет связи с экраном" "$ERR" ||
  fail "installed: stderr: $(cat "$ERR")"

# The command line needs no module at all.
setup missing
cli "$P" -q --out "$WORK/books" book.txt
expect_equal "no module, command line: exit code ($(cat "$ERR"))" 0 "$CODE"
[ -f "$WORK/books/book.txt/book.txt.jar" ] || fail "no module, command line: no jar"
echo "ok: the window's module is found where the program lies, and a broken one is told"
