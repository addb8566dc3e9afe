#!/bin/sh
# A jar over 1 MB: the final box says many phones take no more, and its last button makes the
# book again in volumes of a size the user picks. The size is kept in fobrent.conf, used by the
# dialog and --window from then on, and named in the final box of every book it cut.
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
B="$WORK/books"
mkdir -p "$B"
# Text that packs poorly: some 1.6 MB, a jar of over 1 MB.
head -c 1200000 /dev/urandom | base64 >"$B/big.txt"
printf 'Короткая книга.\n' >"$B/small.txt"
CONF="$HOME/.config/fobrent/fobrent.conf"

# size_text BYTES: the size as the box gives it, never less than it is.
size_text() {
  if [ "$1" -lt 1048576 ]; then
    echo "$((($1 + 1023) / 1024)) КБ"
  else
    tenths=$((($1 * 10 + 1048575) / 1048576))
    echo "$((tenths / 10)),$((tenths % 10)) МБ"
  fi
}

# volumes_line FOLDER: the box's line of the volumes in FOLDER, as "3 тома, jar 290–300 КБ"; of
# one volume, as of one jar, "jar 21 КБ".
volumes_line() {
  n=$(ls "$1" | grep -c '\.jar$')
  sizes=$(for j in "$1"/*.jar; do stat -c %s "$j"; done | sort -n)
  low=$(size_text "$(echo "$sizes" | head -n 1)")
  high=$(size_text "$(echo "$sizes" | tail -n 1)")
  word=$(volumes_word "$n")
  if [ "$n" = 1 ]; then
    echo "jar $high"
  elif [ "$low" = "$high" ]; then
    echo "$n $word, jar $high"
  else
    echo "$n $word, jar ${low% *}–$high"
  fi
}

# expect_volumes_box WHAT BOOK SECONDS: the final box of BOOK, made in volumes of the kept
# 300 KB, then its OK and the program's end.
expect_volumes_box() {
  box=$(find_window "Fobrent" "$3")
  expect_equal "$1: the final box" "Обработка завершена.

Результат работы в папке $P/out/$2/
$(volumes_line "$P/out/$2")
Тома не больше 300 КБ, как задано в ~/.config/fobrent/fobrent.conf" "$(box_text "$box")"
  press "$box" Return
  await_exit
}

start_program "$P"
choose_file "$B/big.txt"
box=$(find_window "Fobrent" 120)
jar="$P/out/big.txt/big.txt.jar"
[ "$(stat -c %s "$jar")" -gt 1048576 ] || fail "the jar is not over 1 MB: $(stat -c %s "$jar")"
expect_equal "over 1 MB: the final box" "Обработка завершена.

Результат работы в папке $P/out/big.txt/
jar $(size_text "$(stat -c %s "$jar")")
Многие телефоны берут jar не больше 1 МБ: книгу можно разбить на тома." "$(box_text "$box")"

# The sizes on offer, 1 MB first to hand; Up picks 300 KB.
click_last_button "$box"
choose=$(find_window "Тома" 30)
press "$choose" Up
press "$choose" Return
expect_volumes_box "in volumes" big.txt 120
expect_equal "in volumes: exit code" 0 "$EXIT_CODE"
grep -qx 'maxJar=300K' "$CONF" || fail "the size is not kept: $(cat "$CONF")"
[ ! -e "$jar" ] || fail "the one jar is still there"
n=$(ls "$P/out/big.txt" | grep -c '\.jar$')
[ "$n" -gt 1 ] || fail "$n volumes"
for j in "$P/out/big.txt"/*.jar; do
  [ "$(stat -c %s "$j")" -le 307200 ] || fail "$j is over 300 KB"
done
expect_entries "$P" fobrent Fobrent.jar out
expect_entries "$P/out" big.txt

# The dialog's next book comes in the kept size, and --window's too.
start_program "$P"
choose_file "$B/small.txt"
expect_volumes_box "the next book" small.txt 60
expect_entries "$P/out/small.txt" small.txt.1.jar small.txt.1.jad
rm -r "$P/out/small.txt"
start_program "$P" --window "$B/small.txt"
finish_with "Fobrent"
expect_entries "$P/out/small.txt" small.txt.1.jar small.txt.1.jad
echo "ok: a jar over 1 MB is offered as volumes; the size chosen is kept and shown"
