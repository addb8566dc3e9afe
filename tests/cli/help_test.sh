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

while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  cli "$P" $args
  expect_equal "$args: exit" 2 "$CODE"
  expect_equal "$args: stderr" "fobrent: $message
Подробнее: fobrent --help" "$(cat "$ERR")"
  [ ! -s "$OUT" ] || fail "$args: stdout: $(cat "$OUT")"
done <<'CASES'
--bogus a.txt|неизвестный параметр «--bogus»
a.txt --out|после --out нужна папка
a.txt --out=|после --out нужна папка
-x a.txt|неизвестный параметр «-x»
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
echo "ok: --help, --version and usage errors with no display"
