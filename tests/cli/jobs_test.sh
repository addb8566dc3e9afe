#!/bin/sh
# -j: several books at once, each the same byte for byte as one at a time; every refusal and
# failure reported once, the summary last; a failure after the checks takes back what it wrote;
# a signal to the batch is passed on to the running books, which take back theirs.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
Q="$WORK/one-at-a-time"
make_program_folder "$P"
make_program_folder "$Q"
B="$WORK/books"
mkdir -p "$B" "$P/out/old.txt" "$Q/out/old.txt"
echo old >"$B/old.txt"
for n in 1 3 40 100 400; do write_text "$B/t$n.txt" $n; done
: >"$B/empty.txt"
set -- "$B/t1.txt" "$B/missing.txt" "$B/t3.txt" "$B/old.txt" "$B/t40.txt" /proc/self/mem \
  "$B/t100.txt" "$B/empty.txt" "$B/t400.txt"
books="t1.txt t3.txt t40.txt t100.txt empty.txt t400.txt"

cli "$Q" -j 1 "$@"
expect_equal "-j 1: exit" 1 "$CODE"
sed "s|$Q|$P|g" "$ERR" >"$WORK/one.err"
expect_equal "-j 1: the summary" "сделано 6 из 9 книг" "$(tail -n 1 "$WORK/one.err")"
cli "$P" -j 4 "$@"
expect_equal "-j 4: exit" 1 "$CODE"
[ ! -s "$OUT" ] || fail "stdout: $(cat "$OUT")"
# The same lines, in the order the books ended, each once; the summary comes last.
expect_equal "-j 4: the lines" "$(sort "$WORK/one.err")" "$(sort "$ERR")"
expect_equal "-j 4: the summary" "сделано 6 из 9 книг" "$(tail -n 1 "$ERR")"
for line in "fobrent: «$B/missing.txt»: Не удалось найти исходный файл" \
  "fobrent: «$B/old.txt»: Книга с таким именем уже существует: «$P/out/old.txt»; заменить её нельзя: папка пуста"; do
  expect_equal "once: $line" 1 "$(grep -cxF "$line" "$ERR")"
done
expect_equal "the failure, once" 1 "$(grep -cxF "fobrent: «/proc/self/mem»: Не удалось прочитать файл «/proc/self/mem»: Ошибка ввода/вывода" "$ERR")"
for book in $books; do
  cmp "$Q/out/$book/$book.jad" "$P/out/$book/$book.jad" || fail "$book: the descriptor differs"
  expect_same_jar "$Q/out/$book/$book.jar" "$P/out/$book/$book.jar"
  expect_entries "$P/out/$book" "$book.jar" "$book.jad"
done
expect_entries "$P/out/old.txt"
expect_entries "$P" fobrent Fobrent.jar out

# -j alone: as many as the cores; all made, exit 0. Quiet: nothing printed.
rm -rf "$P/out"
cli "$P" -j "$B/t1.txt" "$B/t3.txt" "$B/t40.txt"
expect_equal "-j alone: exit" 0 "$CODE"
expect_equal "-j alone: the summary" "сделано 3 из 3 книг" "$(tail -n 1 "$ERR")"
expect_equal "-j alone: lines" 4 "$(wc -l <"$ERR")"
rm -rf "$P/out"
cli "$P" -q --jobs=2 "$B/t1.txt" "$B/t3.txt"
expect_equal "quiet: exit" 0 "$CODE"
[ ! -s "$ERR" ] || fail "quiet: stderr: $(cat "$ERR")"
expect_entries "$P/out" t1.txt t3.txt

# A failure after the checks, while writing: a file of /sys says 4096 bytes and has fewer.
short=/sys/kernel/mm/transparent_hugepage/enabled
if [ -r "$short" ] && [ "$(stat -c %s "$short")" -gt "$(wc -c <"$short")" ]; then
  rm -rf "$P/out"
  cli "$P" -j 3 "$B/t100.txt" "$short" "$B/t400.txt"
  expect_equal "short: exit" 1 "$CODE"
  expect_equal "short: the failure, once" 1 "$(grep -c "^fobrent: «$short»: Файл укоротился во время чтения «$short»: " "$ERR")"
  expect_entries "$P/out" t100.txt t400.txt
  expect_entries "$P" fobrent Fobrent.jar out
else
  echo "note: no /sys file shorter than its size here; the failure while writing is skipped"
fi

# A signal to the batch: every running book takes back what it wrote, then the batch ends by it.
rm -rf "$P/out"
for n in 1 2 3; do
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do cat "$B/t400.txt"; done >"$B/big$n.txt"
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do cat "$B/big$n.txt"; done >"$B/huge$n.txt"
done
# On one core, so that the books are still being made when the signal comes: on all of them a
# book of 100 MB is made in a fraction of a second, sooner than the signal may follow its start.
(cd "$WORK" && exec taskset -c 0 "$P/fobrent" -j 3 "$B/huge1.txt" "$B/huge2.txt" "$B/huge3.txt") \
  2>"$WORK/signal.err" &
batch=$!
tries=200
while [ -z "$(find "$P" -maxdepth 1 -name '.fobrent-*' 2>/dev/null)" ] && [ $tries -gt 0 ]; do
  sleep 0.01
  tries=$((tries - 1))
done
kill -TERM $batch
code=0
wait $batch || code=$?
expect_equal "signal: exit ($(cat "$WORK/signal.err"))" 143 "$code"
# The books' own processes end once they have taken their work back.
tries=100
while pgrep -f "$P/fobrent" >/dev/null && [ $tries -gt 0 ]; do
  sleep 0.05
  tries=$((tries - 1))
done
left=$(cd "$P" && find . -mindepth 1 | sort | tr '\n' ' ')
case $left in
  "./Fobrent.jar ./fobrent ./libfobrent_documents.so ./libfobrent_window.so " | \
    "./Fobrent.jar ./fobrent ./libfobrent_documents.so ./libfobrent_window.so ./out ") ;;
  *) fail "signal: left behind: $left" ;;
esac
# Started with SIGCHLD ignored, as some launchers leave it: the books' ends are still seen, so a
# book that failed is never counted as made.
S="$WORK/ignored"
make_program_folder "$S"
CODE=0
(cd "$WORK" && env -u DISPLAY python3 -c '
import os, signal, sys
signal.signal(signal.SIGCHLD, signal.SIG_IGN)
os.execv(sys.argv[1], sys.argv[1:])' "$S/fobrent" -j 2 "$B/t3.txt" /proc/self/mem "$B/t1.txt") \
  >"$OUT" 2>"$ERR" </dev/null || CODE=$?
expect_equal "SIGCHLD ignored: exit" 1 "$CODE"
expect_equal "SIGCHLD ignored: the summary" "сделано 2 из 3 книг" "$(tail -n 1 "$ERR")"
echo "ok: -j makes several books at once, the same as one at a time"
