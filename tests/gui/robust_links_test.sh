#!/bin/sh
# Links planted at the run's temporary names (and at the staging folder) are replaced, never
# written through: the files they lead to stay as they were, and the book comes out whole.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../fault/robust_lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
S="$WORK/books/war.txt"
text_book "$S" 40000 # three chunks
V="$WORK/victims"

victims() {
  (cd "$V" && find . -mindepth 1 -printf '%y %p\n' | sort && find . -type f -exec sha256sum {} +)
}

for kind in symbolic hard; do
  rm -rf "$V"
  mkdir -p "$V/folder" "$P/out"
  echo "kept" >"$V/folder/kept"
  for name in 0 2 size war.txt.lst war.txt.jar war.txt.jad; do
    echo "victim $name" >"$V/$name"
    if [ $kind = symbolic ]; then ln -s "$V/$name" "$P/$name"; else ln "$V/$name" "$P/$name"; fi
  done
  ln -s "$V/folder" "$P/out/.war.txt.partial"
  before=$(victims)
  convert_in "$P" "$S"
  expect_end "Fobrent" 0 "$kind links at the temporary names"
  expect_book "$P" war.txt
  expect_no_temporaries "$P"
  expect_equal "the files behind the $kind links" "$before" "$(victims)"
  rm -rf "$P/out"
done
echo "ok: links at temporary names are replaced, never written through"
