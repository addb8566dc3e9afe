#!/bin/sh
# A whole conversion through the real program: the dialog, the final box and the book folder.
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
head -c 40000 /dev/urandom >"$WORK/books/war.txt"

code=$(run_conversion "$P" "$WORK/books/war.txt")
expect_equal "exit code" 0 "$code"
[ -f "$P/out/war.txt/war.txt.jar" ] || fail "no jar"
[ -f "$P/out/war.txt/war.txt.jad" ] || fail "no jad"
size=$(stat -c %s "$P/out/war.txt/war.txt.jar")
grep -q "^MIDlet-Jar-Size: $size\$" "$P/out/war.txt/war.txt.jad" || fail "jad size is not $size"
for f in 0 1 2 size war.txt.lst war.txt.jar war.txt.jad; do
  [ ! -e "$P/$f" ] || fail "temporary $f left in the program folder"
done
echo "ok: whole conversion"
