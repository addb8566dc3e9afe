#!/bin/sh
# Temporaries an interrupted run left in the program folder are written over, not reused:
# the book holds this source's pieces (0x1E shown as '-') and its own list and size; and every
# leftover is swept, a stale chunk 5 of a bigger book too, but not a user's own book called "7".
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
S="$WORK/books/tale.txt"
# Three chunks, the last one short, with record separators spread through the text.
i=0
while [ $i -lt 600 ]; do
  printf 'line %04d of the tale\036with a separator, and more words to fill it up.\r\n' $i
  i=$((i + 1))
done >"$S"
head -c $((2 * 15360 + 1234)) "$S" >"$S.cut" && mv "$S.cut" "$S"
expect_equal "source size" $((2 * 15360 + 1234)) "$(stat -c %s "$S")"

# An interrupted run of a bigger book: other chunks, a stale list naming chunk 5, a junk
# jar and descriptor. And a user's book "7", longer than any chunk, so no chunk of ours.
for f in 0 1 5; do head -c 15360 /dev/urandom >"$P/$f"; done
head -c 20000 /dev/urandom >"$P/7"
sum7=$(sha256sum <"$P/7")
printf '15360\r\n15360\r\n15360\r\n15360\r\n15360\r\n99\r\n' >"$P/size"
printf '0\r\n1\r\n2\r\n3\r\n4\r\n5\r\nsize\r\n' >"$P/tale.txt.lst"
head -c 5000 /dev/urandom >"$P/tale.txt.jar"
printf 'MIDlet-Jar-Size: 1\n' >"$P/tale.txt.jad"
unzip -Z1 "$P/Fobrent.jar" >"$WORK/template-entries"

start_program "$P"
choose_file "$S"
finish_with "Fobrent"
expect_equal "exit code" 0 "$EXIT_CODE"

J="$P/out/tale.txt/tale.txt.jar"
unzip -tq "$J" >/dev/null || fail "the jar does not test clean"
expect_equal "added entries" "0 1 2 size" \
  "$(unzip -Z1 "$J" | grep -vxF -f "$WORK/template-entries" | tr '\n' ' ' |
    sed 's/ $//')"
for j in 0 1 2; do
  tail -c +$((j * 15360 + 1)) "$S" | head -c 15360 | tr '\036' '-' >"$WORK/want"
  unzip -p "$J" "$j" | cmp -s - "$WORK/want" || fail "chunk $j is not the source's piece"
done
expect_equal "size" "$(printf '15360\r\n15360\r\n1234\r\n' | od -c)" "$(unzip -p "$J" size | od -c)"
grep -qxF "MIDlet-Jar-Size: $(stat -c %s "$J")" "$P/out/tale.txt/tale.txt.jad" ||
  fail "the descriptor does not give the jar's size"

# The run removes what it made, and what the interrupted run left beyond it.
expect_entries "$P" 7 fobrent Fobrent.jar out
expect_equal "the user's book 7" "$sum7" "$(sha256sum <"$P/7")"
echo "ok: leftover temporaries are overwritten and removed, a stale chunk 5 too"
