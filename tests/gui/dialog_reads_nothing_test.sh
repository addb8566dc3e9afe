#!/bin/sh
# The file dialog never reads the files it lists: their types come from their names, so a file
# that blocks whoever reads it (/proc/kmsg, a slow network or FUSE file) cannot hang it. And no
# folder of the kernel's own (/proc, /sys, /dev) is remembered to open in at the next start.
. "$(dirname "$0")/lib.sh"
gui_start 96
P="$WORK/program"
make_program_folder "$P"
printf 'В папке программы.\n' >"$P/first.txt"
B="$WORK/books"
mkdir -p "$B" "$HOME/.config/fobrent"
CONF="$HOME/.config/fobrent/fobrent.conf"
# Names that tell a type, and names that tell none, which only the content could.
printf 'Книга.\n' >"$B/book.txt"
printf '<FictionBook/>' >"$B/tale.fb2"
printf '%%PDF-1.4\n' >"$B/notes"
printf 'PK\003\004' >"$B/data.bin"
printf '#!/bin/sh\n' >"$B/run"

# The dialog opens in the folder of books and lists it, while every open of its files is noted.
printf '[dialog]\nlastFolder=%s\n' "$B" >"$CONF"
rm -f "$WORK/ready"
python3 "$FOBRENT_SOURCE/tests/gui/file_opens.py" "$B" "$WORK/opened" "$WORK/ready" 4 &
WATCH=$!
while [ ! -e "$WORK/ready" ]; do sleep 0.05; done
start_program "$P"
dialog=$(find_window "Открыть")
wait "$WATCH"
expect_equal "the files the dialog opened" "" "$(cat "$WORK/opened")"
# It did list them: the first of the books is there to take.
press "$dialog" shift+Tab
sleep 0.3
xdotool key --clearmodifiers End Home
sleep 0.3
xdotool key --clearmodifiers Return
finish_with "Fobrent"
expect_entries "$P/out" book.txt

# A folder of /proc remembered (as an older start would have): the program folder instead.
for folder in /proc /sys/kernel /dev; do
  printf '[dialog]\nlastFolder=%s\n' "$folder" >"$CONF"
  rm -rf "$P/out"
  expect_equal "$folder remembered: exit code" 0 "$(run_conversion "$P" first.txt)"
  expect_entries "$P/out" first.txt
done

# A file of /proc picked: refused, and its folder is not remembered.
printf '[dialog]\nlastFolder=%s\n' "$B" >"$CONF"
start_program "$P"
choose_file /proc/cpuinfo
finish_with "Ошибка!!!"
grep -qxF "lastFolder=$B" "$CONF" || fail "/proc was remembered: $(cat "$CONF")"
echo "ok: the dialog reads none of the files it lists, and never opens in /proc, /sys or /dev"
