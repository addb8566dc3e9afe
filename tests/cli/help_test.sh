#!/bin/sh
# --help and --version with no display at all, and the usage errors, none of which writes a file.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"

for option in --help -h; do
  cli "$P" "$option"
  expect_equal "$option: exit" 0 "$CODE"
  head -n 1 "$OUT" | grep -qx 'Использование:' || fail "$option: $(cat "$OUT")"
  grep -q -- '--out ПАПКА' "$OUT" || fail "$option: no --out in $(cat "$OUT")"
  grep -q -- '--window ФАЙЛ' "$OUT" || fail "$option: no --window in $(cat "$OUT")"
  grep -q -- '-j, --jobs N' "$OUT" || fail "$option: no --jobs in $(cat "$OUT")"
  grep -q -- '--force' "$OUT" || fail "$option: no --force in $(cat "$OUT")"
  grep -q -- '-o, --out ПАПКА' "$OUT" || fail "$option: no -o in $(cat "$OUT")"
  grep -q -- '^  --  ' "$OUT" || fail "$option: no -- in $(cat "$OUT")"
  [ ! -s "$ERR" ] || fail "$option: stderr: $(cat "$ERR")"
done

# The version is the one every book's descriptor carries.
for option in --version -v; do
  cli "$P" "$option"
  expect_equal "$option: exit" 0 "$CODE"
  expect_equal "$option" "fobrent 2.1" "$(cat "$OUT")"
done
# The descriptor copies it from the reader's manifest, which the build fills from the project.
unzip -p "$FOBRENT_TEMPLATE" META-INF/MANIFEST.MF | tr -d '\r' | grep -qx 'MIDlet-Version: 2.1' ||
  fail "the reader's manifest does not carry the version 2.1"

# Each case: the arguments, the error and, for an unknown option, the word a file would be.
while IFS='|' read -r args message word; do
  # shellcheck disable=SC2086
  cli "$P" $args
  expect_equal "$args: exit" 2 "$CODE"
  hint=${word:+
Если это файл, укажите его после --: fobrent -- $word}
  expect_equal "$args: stderr" "fobrent: $message$hint
Подробнее: fobrent --help" "$(cat "$ERR")"
  [ ! -s "$OUT" ] || fail "$args: stdout: $(cat "$OUT")"
done <<'CASES'
--bogus a.txt|неизвестный параметр «--bogus»|--bogus
a.txt --out|после --out нужна папка
a.txt --out=|после --out нужна папка
a.txt -o|после -o нужна папка
-x a.txt|неизвестный параметр «-x»|-x
-dash.txt|неизвестный параметр «-d» в «-dash.txt»|-dash.txt
-hist.txt|неизвестный параметр «-i» в «-hist.txt»|-hist.txt
-vremya.txt|неизвестный параметр «-r» в «-vremya.txt»|-vremya.txt
--help --bogus|неизвестный параметр «--bogus»|--bogus
--window --verbose a.txt|--window не сочетается с --verbose
-q --window a.txt|--window не сочетается с --quiet
--best|не указан ни один файл
--|не указан ни один файл
--window --out d a.txt|--window не сочетается с --out
a.txt --best --window|--window не сочетается с --best
-j 0 a.txt|после -j нужно число книг от 1 до 1024, а не «0»
-jx a.txt|после -j нужно число книг от 1 до 1024, а не «x»
--jobs=x a.txt|после -j нужно число книг от 1 до 1024, а не «x»
-j 2|не указан ни один файл
--window -j 2 a.txt|--window не сочетается с --jobs
--force --window a.txt|--window не сочетается с --force
CASES
expect_entries "$P" fobrent Fobrent.jar

# A name that starts with "-" is a file after --.
printf 'Книга.\n' >"$WORK/-dash.txt"
cli "$P" -- -dash.txt
expect_equal "-- -dash.txt: exit" 0 "$CODE"
expect_entries "$P/out" -dash.txt

# What cannot be written is a failure, as coreutils have it: help and the version to a full
# disk, a book's line to one.
while IFS='|' read -r what args code said; do
  CODE=0
  (cd "$WORK" && eval "\"\$P/fobrent\" $args" </dev/null 2>"$ERR") || CODE=$?
  expect_equal "$what: exit" "$code" "$CODE"
  expect_equal "$what: stderr" "$said" "$(cat "$ERR")"
done <<'CASES'
--help to a full disk|--help >/dev/full|1|fobrent: не удалось вывести справку: На устройстве не осталось свободного места
--version to a full disk|-v >/dev/full|1|fobrent: не удалось вывести версию: На устройстве не осталось свободного места
--help to a closed output|--help >&-|1|fobrent: не удалось вывести справку: Неправильный дескриптор файла
CASES
# Standard error on a full disk: the book is made, but its line lost, which the exit status tells;
# a quiet book has nothing to lose.
rm -rf "$P/out"
cp "$WORK/-dash.txt" "$WORK/-quiet.txt"
while IFS='|' read -r args code; do
  CODE=0
  # shellcheck disable=SC2086
  (cd "$WORK" && "$P/fobrent" $args </dev/null >"$OUT" 2>/dev/full) || CODE=$?
  expect_equal "$args, stderr to a full disk: exit" "$code" "$CODE"
done <<'CASES'
-- -dash.txt|1
-q -- -quiet.txt|0
--bogus|2
CASES
expect_entries "$P/out" -dash.txt -quiet.txt
echo "ok: --help, --version and usage errors with no display; what cannot be written fails"
