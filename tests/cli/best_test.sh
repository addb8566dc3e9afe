#!/bin/sh
# --best: a valid jar with the same entries and texts as the default one, and no larger.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
write_text "$WORK/war.txt" 2000

cli "$P" --out "$WORK/default" war.txt
expect_equal "default: exit" 0 "$CODE"
cli "$P" --best --out "$WORK/best" war.txt
expect_equal "best: exit" 0 "$CODE"
A="$WORK/default/war.txt/war.txt.jar"
J="$WORK/best/war.txt/war.txt.jar"
unzip -tq "$J" >/dev/null || fail "the --best jar does not test clean"
expect_equal "entries" "$(unzip -Z1 "$A")" "$(unzip -Z1 "$J")"
for e in $(unzip -Z1 "$A"); do
  [ "$(unzip -p "$A" "$e" | sha256sum)" = "$(unzip -p "$J" "$e" | sha256sum)" ] ||
    fail "$e differs"
done
a=$(stat -c %s "$A")
b=$(stat -c %s "$J")
[ "$b" -le "$a" ] || fail "--best made a larger jar: $b > $a bytes"
[ "$b" -lt "$a" ] || fail "--best did not pack a Russian text any smaller: $b bytes"
grep -q "^MIDlet-Jar-Size: $b\$" "$WORK/best/war.txt/war.txt.jad" || fail "the jad's size is not $b"
echo "ok: --best gives $b bytes against $a"
