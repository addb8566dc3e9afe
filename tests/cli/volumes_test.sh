#!/bin/sh
# --max-jar: a book in volumes, each jar within the size and a suite of its own, the volumes'
# texts together the book; the book's line gives each jar's size. A malformed size is a usage
# error; a size the reader alone does not fit in is an error that leaves nothing.
. "$(dirname "$0")/lib.sh"
cli_start
P="$WORK/program"
make_program_folder "$P"
B="$WORK/books"
mkdir -p "$B"
# Varied lines, which pack to about half their size.
head -c 400000 /dev/urandom | od -An -tu2 -w24 >"$B/war.txt"

for limit in 40K 64K 100K; do
  bytes=$(($(echo "$limit" | tr -d K) * 1024))
  rm -rf "$P/out"
  cli "$P" --max-jar "$limit" "$B/war.txt"
  expect_equal "$limit: exit" 0 "$CODE"
  D="$P/out/war.txt"
  n=$(ls "$D" | grep -c '\.jar$')
  [ "$n" -gt 1 ] || fail "$limit: $n volumes"
  sizes=""
  : >"$WORK/together"
  i=1
  while [ $i -le "$n" ]; do
    J="$D/war.txt.$i.jar"
    size=$(stat -c %s "$J")
    [ "$size" -le "$bytes" ] || fail "$limit: volume $i has $size bytes"
    grep -qx "MIDlet-Jar-URL: war.txt.$i.jar" "$D/war.txt.$i.jad" || fail "$limit: jad $i"
    grep -qx "MIDlet-Jar-Size: $size" "$D/war.txt.$i.jad" || fail "$limit: jad $i size"
    grep -qx "MIDlet-Name: war.txt ($i из $n)" "$D/war.txt.$i.jad" || fail "$limit: jad $i name"
    for e in $(unzip -Z1 "$J" | grep -x '[0-9]*' | sort -n); do unzip -p "$J" "$e"; done >>"$WORK/together"
    sizes="$sizes${sizes:+, }$size"
    i=$((i + 1))
  done
  cmp -s "$WORK/together" "$B/war.txt" || fail "$limit: the volumes do not make the book"
  grep -qx "«$B/war.txt»: книга готова: «$D», $n том[аов]*, jar $sizes байт" "$ERR" ||
    fail "$limit: $(cat "$ERR")"
done

# Quiet: nothing at all.
rm -rf "$P/out"
cli "$P" -q --max-jar 64K "$B/war.txt"
expect_equal "quiet: exit" 0 "$CODE"
[ ! -s "$ERR" ] || fail "quiet: $(cat "$ERR")"

for bad in 300X 1.5M 0 ""; do
  cli "$P" --max-jar "$bad" "$B/war.txt"
  expect_equal "--max-jar '$bad': exit" 2 "$CODE"
done
expect_equal "usage error" "fobrent: неверный размер после --max-jar: «300X» (нужно число байт, можно с K или M: 300K, 1M)
Подробнее: fobrent --help" "$(cli "$P" --max-jar 300X a; cat "$ERR")"

rm -rf "$P/out"
cli "$P" --max-jar 2K "$B/war.txt"
expect_equal "too small: exit" 1 "$CODE"
grep -q "^fobrent: «$B/war.txt»: Книга «war.txt» не делится на тома по 2048 байт: читателю с одной строкой текста нужно [0-9]* байт$" "$ERR" ||
  fail "too small: $(cat "$ERR")"
expect_entries "$P" fobrent Fobrent.jar

# The size the window keeps in fobrent.conf: the batch cuts by it too, and says so, unless
# --max-jar is given; one that is no size is no setting.
mkdir -p "$HOME/.config/fobrent"
# Each case: the setting, the arguments, and the end of the book's line: "" for one jar.
while IFS='|' read -r setting args note; do
  printf '[dialog]\nlastFolder=/x\n[book]\nmaxJar=%s\n' "$setting" >"$HOME/.config/fobrent/fobrent.conf"
  rm -rf "$P/out"
  # shellcheck disable=SC2086
  cli "$P" $args "$B/war.txt"
  expect_equal "setting $setting $args: exit" 0 "$CODE"
  D="$P/out/war.txt"
  if [ -z "$note" ]; then
    expect_entries "$D" war.txt.jar war.txt.jad
    continue
  fi
  n=$(ls "$D" | grep -c '\.jar$')
  sizes=$(seq 1 "$n" | while read -r i; do stat -c %s "$D/war.txt.$i.jar"; done | paste -sd, | sed 's/,/, /g')
  expect_equal "setting $setting $args" "«$B/war.txt»: книга готова: «$D», $n $(volumes_word "$n"), jar $sizes байт${note#байт}" "$(cat "$ERR")"
done <<'CASES'
64K||байт (тома не больше 64 КБ, как задано в ~/.config/fobrent/fobrent.conf)
64K|--max-jar 40K|байт
lots||
CASES
# Where XDG_CONFIG_HOME says settings are, there.
mkdir -p "$WORK/config/fobrent"
printf '[book]\nmaxJar=40K\n' >"$WORK/config/fobrent/fobrent.conf"
rm -rf "$P/out"
XDG_CONFIG_HOME="$WORK/config" cli "$P" "$B/war.txt"
grep -q "(тома не больше 40 КБ, как задано в $WORK/config/fobrent/fobrent.conf)$" "$ERR" ||
  fail "XDG_CONFIG_HOME: $(cat "$ERR")"
echo "ok: volumes within three sizes, the book's text in them; bad and too small sizes refused; the kept size"
