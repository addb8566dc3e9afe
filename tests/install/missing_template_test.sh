#!/bin/sh
# An installed copy whose template is gone, or whose whole share/fobrent is: the book is refused
# before anything is written, the message names the installed template, and nothing is written
# into the program's tree.
. "$(dirname "$0")/lib.sh"
expect_equal() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}
PREFIX="$WORK/prefix"
cmake --install "$FOBRENT_BUILD" --prefix "$PREFIX" >"$WORK/install.log" ||
  fail "install failed: $(cat "$WORK/install.log")"
printf 'Первая строка книги.\n' >"$WORK/book.txt"
for gone in share/fobrent/Fobrent.jar share/fobrent; do
  rm -rf "${PREFIX:?}/$gone"
  before=$(cd "$PREFIX" && find . | sort)
  HOME="$WORK/home-$(echo "$gone" | tr / -)"
  mkdir -p "$HOME"
  code=0
  (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$HOME" "$PREFIX/bin/fobrent" book.txt) \
    >"$WORK/run.out" 2>"$WORK/run.err" </dev/null || code=$?
  expect_equal "$gone: exit" 1 "$code"
  expect_equal "$gone: stderr" "fobrent: «book.txt»: Не удалось открыть шаблон «$PREFIX/share/fobrent/Fobrent.jar»: Нет такого файла или каталога" \
    "$(cat "$WORK/run.err")"
  expect_equal "$gone: the program's tree" "$before" "$(cd "$PREFIX" && find . | sort)"
  expect_equal "$gone: HOME" ". ./Fobrent" "$(cd "$HOME" && find . | sort | tr '\n' ' ' | sed 's/ $//')"
done
echo "ok: an installed copy without its template names share/fobrent/Fobrent.jar and writes nothing"
