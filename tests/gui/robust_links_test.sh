#!/bin/sh
# Links and folders of the user's at the names of the run's pieces and temporaries (and where
# books were once staged) are none of the run's: they stay as they were, so do the files they
# lead to, and the book comes out whole.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
S="$WORK/books/war.txt"
text_book "$S" 40000 # three chunks
V="$WORK/victims"

# kept: the program folder but the new book, and the files behind the links.
kept() {
  folder_digest "$P" | grep -v -e ' ./out/war.txt' -e ' ./fobrent$' && folder_digest "$V"
}

for kind in symbolic hard; do
  rm -rf "$V" "$P/out"
  mkdir -p "$V/folder" "$P/out"
  echo "kept" >"$V/folder/kept"
  for name in 0 2 size war.txt.lst war.txt.jar war.txt.jad; do
    echo "victim $name" >"$V/$name"
    if [ $kind = symbolic ]; then ln -s "$V/$name" "$P/$name"; else ln "$V/$name" "$P/$name"; fi
  done
  ln -s "$V/folder" "$P/out/.war.txt.partial"
  mkdir -p "$P/1/inside"
  echo "mine" >"$P/1/inside/file"
  before=$(kept)
  convert_in "$P" "$S"
  expect_end "Fobrent" 0 "$kind links at the run's old names"
  expect_book "$P" war.txt
  expect_equal "everything of the user's, $kind links" "$before" "$(kept)"
  [ -z "$(work_folders "$P")" ] || fail "a work folder was left: $(work_folders "$P")"
  rm -rf "$P/1" "$P/out"
  for name in 0 2 size war.txt.lst war.txt.jar war.txt.jad; do rm -f "$P/$name"; done
done
echo "ok: links and folders at the run's old names stay, and so do the files they lead to"
