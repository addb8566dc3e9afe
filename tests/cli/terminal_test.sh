#!/bin/sh
# On a terminal: a bar per book, redrawn in place, that gives way to the book's line; with -j,
# one bar per running book, the books' lines above them.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
write_text "$WORK/war.txt" 400
clear=$(printf '\r\033[K')
# -j 1 shows the same as no -j at all.
for jobs in "" "-j 1"; do
  rm -rf "$P/out"
  # script gives the program a terminal of its own; its output is what the terminal got.
  (cd "$WORK" && COLUMNS=80 script -qec "stty cols 80; '$P/fobrent' $jobs war.txt" /dev/null) \
    >"$WORK/tty" </dev/null || fail "exit $?: $(cat "$WORK/tty")"
  grep -qF "$clear 10% [##                  ] war.txt — Разбивка на куски по 15kb$clear" "$WORK/tty" ||
    fail "$jobs: no bar while cutting: $(od -An -c "$WORK/tty" | head -20 | tr -d '\\')"
  grep -qF "${clear}100% [####################] war.txt — Завершение работы$clear«war.txt»: книга готова: «$P/out/war.txt»" \
    "$WORK/tty" || fail "$jobs: no full bar before the last line: $(od -An -c "$WORK/tty" | tail -20 | tr -d '\\')"
done

# Two books at once, large enough to run side by side.
rm -rf "$P/out"
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do cat "$WORK/war.txt"; done >"$WORK/peace.txt"
cp "$WORK/peace.txt" "$WORK/anna.txt"
(cd "$WORK" && script -qec "stty cols 60; '$P/fobrent' -j 2 anna.txt peace.txt" /dev/null) \
  >"$WORK/tty" </dev/null || fail "-j 2: exit $?: $(cat "$WORK/tty")"
# Each redraw goes up over the bars drawn before and clears down; two bars mean two lines up.
up2=$(printf '\033[2A\r\033[J')
grep -qF "$up2" "$WORK/tty" || fail "-j 2: never two bars: $(od -An -c "$WORK/tty" | head -30)"
for book in anna.txt peace.txt; do
  grep -qF "] $book — Разбивка на куски" "$WORK/tty" || fail "-j 2: no bar of $book"
  grep -qF "«$book»: книга готова: «$P/out/$book»" "$WORK/tty" || fail "-j 2: no line of $book"
done
# The bars never wrap: one column short of the width, multibyte characters counted once.
tr '\r' '\n' <"$WORK/tty" | sed 's/\x1b\[[0-9]*[AJK]//g' >"$WORK/lines"
wide=$(grep -F '% [' "$WORK/lines" | while IFS= read -r line; do
  [ "$(printf '%s' "$line" | wc -m)" -le 59 ] || echo "$line"
done)
[ -z "$wide" ] || fail "-j 2: bars wider than the terminal: $wide"
# Once the books are made the bars are gone: the summary is the last thing on screen.
expect_equal "-j 2: the end" "сделано 2 из 2 книг" "$(grep -v '^$' "$WORK/lines" | tail -n 1)"
echo "ok: the bars on a terminal"
