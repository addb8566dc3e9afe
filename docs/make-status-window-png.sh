#!/bin/sh
# Remakes docs/status-window.png: the status window at 120 dpi while a large book is being cut.
# Usage: FOBRENT_BIN=build/fobrent FOBRENT_TEMPLATE=build/Fobrent.jar sh docs/make-status-window-png.sh
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/gui/lib.sh"
gui_start 120
P="$WORK/program"
make_program_folder "$P"
mkdir -p "$WORK/books"
# Plain text, big enough for the cutting to last a few seconds.
yes 'Весь вечер, по своей привычке, он читал у окна, и никто ему не мешал.' |
  head -c 60000000 >"$WORK/books/book.txt"

start_program "$P"
splash=$(find_window "frmSplash")
choose_file "$WORK/books/book.txt"
# Take the picture while the bar, blocks and gaps, is a quarter to a half full: still cutting.
fill() { convert "$1" -crop "${2}x1+9+52" -depth 8 txt:- | grep -c -i '#308CC6' || true; }
shots=0
while [ $shots -lt 400 ]; do
  shots=$((shots + 1))
  import -window "$splash" "$WORK/shot.png" 2>/dev/null || continue
  n=$(fill "$WORK/shot.png" 279)
  if [ "$n" -gt 50 ] && [ "$n" -lt 100 ]; then
    cp "$WORK/shot.png" "$here/status-window.png"
    echo "took the picture with $n of 279 bar pixels filled"
    break
  fi
  sleep 0.05
done
finish_with "Fobrent" 120
[ -f "$here/status-window.png" ] || fail "the bar was never partly filled in a picture"
