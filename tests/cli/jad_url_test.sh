#!/bin/sh
# Every descriptor names its jar and agrees with the manifest, whatever the book's name: checked
# with Python's own URL parser, as a phone resolves the jar's URL against the descriptor's place.
. "$(dirname "$0")/lib.sh"
cli_start
# A UTF-8 locale, in which a name that is no UTF-8 has no encoding of the locale's own.
export LC_ALL=C.UTF-8
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/src"
count=0
# Each line a name, "\0NNN" a byte in octal.
while IFS= read -r name; do
  name=$(printf '%bx' "$name")
  name=${name%x}
  write_text "$WORK/src/$name" 2
  count=$((count + 1))
done <<'EOF_NAMES'
war.txt
Война и мир, том 1.txt
 leading space.txt
  two leading, one trailing .txt
trailing spaces.txt  
inner  spaces here.txt
50% off.txt
Book #1.txt
why?.txt
a:b.txt
%23?#:.txt
\0302\0345\0362\0345\0360.txt
a\0230b.txt
 Мир \0377 #2?.txt
EOF_NAMES
cli "$P" --out "$WORK/books" "$WORK/src"/*
expect_equal "exit ($(cat "$ERR"))" 0 "$CODE"
expect_equal "books made" "$count" "$(ls "$WORK/books" | wc -l)"
python3 "$CLI_DIR/jad_url.py" "$WORK/books" || fail "a descriptor does not name its jar"
echo "ok: every descriptor names its jar and agrees with its manifest"
