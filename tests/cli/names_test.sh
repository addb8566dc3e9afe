#!/bin/sh
# Names as the shell gives them: bytes that are no UTF-8, and a name that starts with "-".
. "$(dirname "$0")/lib.sh"
cli_start
# A UTF-8 locale, in which a name that is no UTF-8 has no encoding of the locale's own.
export LC_ALL=C.UTF-8
P="$WORK/program"
make_program_folder "$P"
bad=$(printf 'книга \377\376.txt')
write_text "$WORK/$bad" 3
write_text "$WORK/-dash.txt" 3

cli "$P" "$bad" -- -dash.txt
expect_equal "exit ($(cat "$ERR"))" 0 "$CODE"
expect_entries "$P/out" "$bad" -dash.txt
expect_entries "$P/out/$bad" "$bad.jar" "$bad.jad"
# The suite's name is UTF-8: a name that is none is read as Windows-1251.
suite=$(printf '%s' "$bad" | iconv -f CP1251 -t UTF-8)
grep -q "^MIDlet-Name: $suite\$" "$P/out/$bad/$bad.jad" || fail "the descriptor does not name the book"
unzip -tq "$P/out/$bad/$bad.jar" >/dev/null || fail "the jar does not test clean"
grep -q "«$bad»: книга готова" "$ERR" || fail "stderr does not name the book: $(cat "$ERR")"
expect_entries "$P" fobrent Fobrent.jar out
echo "ok: a name that is no UTF-8, and one that starts with -"
