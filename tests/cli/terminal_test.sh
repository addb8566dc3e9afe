#!/bin/sh
# On a terminal: a bar per book, redrawn in place, that gives way to the book's line.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
write_text "$WORK/war.txt" 400
# script gives the program a terminal of its own; its output is what the terminal got.
(cd "$WORK" && COLUMNS=80 script -qec "stty cols 80; '$P/fobrent' war.txt" /dev/null) \
  >"$WORK/tty" </dev/null || fail "exit $?: $(cat "$WORK/tty")"
clear=$(printf '\r\033[K')
grep -qF "$clear 10% [##                  ] war.txt — Разбивка на куски по 15kb$clear" "$WORK/tty" ||
  fail "no bar while cutting: $(od -An -c "$WORK/tty" | head -20 | tr -d '\\')"
grep -qF "${clear}100% [####################] war.txt — Завершение работы$clear«war.txt»: книга готова: «$P/out/war.txt»" \
  "$WORK/tty" || fail "no full bar before the last line: $(od -An -c "$WORK/tty" | tail -20 | tr -d '\\')"
echo "ok: the bar on a terminal"
