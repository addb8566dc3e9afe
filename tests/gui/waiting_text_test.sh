#!/bin/sh
# While another start holds the program folder, the window says so in a text that fits it,
# right margin included, at 96, 120 and 144 dpi.
. "$(dirname "$0")/lib.sh"

# label_look WINDOW: prints the pixels of the window's text line, above the bar.
label_look() {
  window_pixels "$1" | awk -v top="$by" '$2 < top - 2'
}

# dpi width bar_top label_left
while read -r dpi w by lx; do
  gui_start "$dpi"
  P="$WORK/program"
  make_program_folder "$P"
  mkdir -p "$WORK/books"
  printf 'text' >"$WORK/books/war.txt"
  flock "$P" sh -c "while [ -d '$WORK' ] && [ ! -e '$WORK/release' ]; do sleep 0.05; done" &
  HOLDER=$!
  start_program "$P"
  splash=$(find_window "frmSplash")
  move_away "$(find_window "Открыть")"
  sleep 0.3
  first=$(label_look "$splash" | sha256sum)
  choose_file "$WORK/books/war.txt"
  # The text changes once the start finds the folder held.
  tries=0
  while [ "$(label_look "$splash" | sha256sum)" = "$first" ]; do
    tries=$((tries + 1))
    [ $tries -gt 50 ] && fail "$dpi dpi: the window never said that it waits"
    sleep 0.1
  done
  sleep 0.3
  # The rightmost light pixel of the text leaves a margin as wide as the left one.
  right=$(label_look "$splash" |
    awk '{ c = toupper($3) } substr(c, 2, 2) >= "C0" && substr(c, 4, 2) >= "C0" && $1 > r { r = $1 }
         END { print r + 0 }')
  [ "$right" -gt $((w / 2)) ] || fail "$dpi dpi: hardly any text: it ends at $right"
  [ "$right" -lt $((w - lx)) ] ||
    fail "$dpi dpi: the text runs to x=$right in a window $w wide: it does not fit"
  touch "$WORK/release"
  wait "$HOLDER"
  finish_with "Fobrent"
  expect_equal "$dpi dpi: exit code" 0 "$EXIT_CODE"
  gui_cleanup
  XVFB_PID=
done <<EOF
96 243 33 7
120 299 40 8
144 374 50 10
EOF
echo "ok: the waiting text fits the window at 96, 120 and 144 dpi"
