#!/bin/sh
# The documents' module: loaded only for a document, found beside the program or in an install's
# module folder, never in the current folder or the library path; one that cannot be loaded is
# told for the document, and a plain text book is made without it.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
MODULE=libfobrent_documents.so
INSTALLED="$WORK/$FOBRENT_MODULE_DIR/$MODULE"
SHIM="$(dirname "$FOBRENT_BIN")/libfobrent_fault_shim.so"
printf 'Книга.\n' >"$WORK/book.txt"
printf '<?xml version="1.0" encoding="utf-8"?>\n<FictionBook><body><section><p>Глава.</p></section></body></FictionBook>\n' \
  >"$WORK/book.fb2"

# setup NAME: the program folder with the module NAME says: missing, empty, no entry (a library
# without it), stray (missing, but a good one in the current folder and the library path),
# shadowed (a broken one beside, a good one installed) or installed (none beside).
setup() {
  rm -rf "$P" "$WORK/lib" "$WORK/$MODULE" "$WORK/out"
  make_program_folder "$P"
  case $1 in
    missing) rm "$P/$MODULE" ;;
    empty) : >"$P/$MODULE" ;;
    no_entry) cp "$SHIM" "$P/$MODULE" ;;
    stray) mv "$P/$MODULE" "$WORK/$MODULE" ;;
    shadowed | installed)
      mkdir -p "$(dirname "$INSTALLED")"
      mv "$P/$MODULE" "$INSTALLED"
      [ "$1" = installed ] || : >"$P/$MODULE"
      ;;
  esac
}

# run_books: both books from $WORK into $WORK/out, the library path pointing at $WORK; sets CODE.
run_books() {
  CODE=0
  (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH="$WORK" \
    "$P/fobrent" -q --out "$WORK/out" book.fb2 book.txt) >"$WORK/out.log" 2>"$WORK/err" \
    </dev/null || CODE=$?
}

while IFS='|' read -r name path why; do
  setup "$name"
  run_books
  expect_equal "$name: exit code" 1 "$CODE"
  expect_equal "$name: stderr" "fobrent: «book.fb2»: Не удалось загрузить модуль чтения документов «$path»: $why" \
    "$(cat "$WORK/err")"
  [ ! -e "$WORK/out/book.fb2" ] || fail "$name: the document's book was made"
  [ -f "$WORK/out/book.txt/book.txt.jar" ] || fail "$name: no plain text book"
done <<EOF_CASES
missing|$INSTALLED|Нет такого файла или каталога
empty|$P/$MODULE|модуль не загружается (file too short)
no_entry|$P/$MODULE|в модуле нет входа fobrent_documents
stray|$INSTALLED|Нет такого файла или каталога
shadowed|$P/$MODULE|модуль не загружается (file too short)
EOF_CASES

# An install's layout: the module in its folder reads the document.
setup installed
run_books
expect_equal "installed: exit code ($(cat "$WORK/err"))" 0 "$CODE"
[ -f "$WORK/out/book.fb2/book.fb2.jar" ] || fail "installed: no document's book"

# What each book loads: a plain text book neither libxml2 nor libzip nor what they bring, a
# document its module and both.
setup beside
for book in book.txt book.fb2; do
  rm -rf "$WORK/out"
  (cd "$WORK" && LD_DEBUG=files "$P/fobrent" -q --out "$WORK/out" "$book") 2>"$WORK/$book.loaded" ||
    fail "$book: not made: $(grep -v '^ *[0-9]*:' "$WORK/$book.loaded")"
done
for lib in libfobrent_documents libxml2 libzip libicuuc liblzma libbz2 libcrypto; do
  ! grep -q "file=[^ ]*$lib" "$WORK/book.txt.loaded" || fail "a plain text book loads $lib"
  grep -q "file=[^ ]*$lib" "$WORK/book.fb2.loaded" || fail "a document does not load $lib"
done
echo "ok: the documents' module is loaded for a document only, from where the program lies"
