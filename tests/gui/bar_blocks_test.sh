#!/bin/sh
# The status window's bar fills in separate blocks, as the classic style draws it. The full
# bar is looked at while the final box waits.
. "$(dirname "$0")/lib.sh"

# dpi bar_left bar_top bar_width bar_height
CASES="96 7 33 228 20
120 8 40 281 25"

while read -r dpi bx by bw bh; do
  gui_start "$dpi"
  P="$WORK/program"
  make_program_folder "$P"
  mkdir -p "$WORK/books"
  head -c 1000 /dev/urandom >"$WORK/books/short.txt"
  start_program "$P"
  splash=$(find_window "frmSplash")
  choose_file "$WORK/books/short.txt"
  box=$(find_window "Fobrent" 60) || exit 1
  move_away "$box"
  # A busy machine may take a while to repaint what the box uncovered: look again then.
  tries=0
  while :; do
    sleep 0.3
    tries=$((tries + 1))
    # Runs of one colour along the bar's middle row, inside its frame.
    runs=$(import -window "$splash" png:- |
      convert png:- -crop "$((bw - 4))x1+$((bx + 2))+$((by + bh / 2))" -depth 8 txt:- |
      sed -n 's/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p' | uniq -c | awk '{ print $2 ":" $1 }')
    fill=$(echo "$runs" | awk -F: '
      { n[$1] += $2 }
      END { for (c in n) if (n[c] > best) { best = n[c]; k = c }; print k }')
    blocks=$(echo "$runs" | grep -c "^$fill:" || true)
    if [ "$blocks" -ge 10 ] || [ $tries -ge 5 ]; then break; fi
  done
  [ "$blocks" -ge 10 ] ||
    fail "$dpi dpi: the full bar is $blocks block(s) of $fill, not a row of blocks: $(echo $runs)"
  # Blocks are alike: one width, one gap.
  widths=$(echo "$runs" | sed '1d;$d' | sort -u | wc -l)
  [ "$widths" -le 3 ] || fail "$dpi dpi: uneven blocks: $(echo $runs)"
  press "$box" Return
  await_exit
  expect_equal "$dpi dpi: exit code" 0 "$EXIT_CODE"
  gui_cleanup
  XVFB_PID=
done <<EOF
$CASES
EOF
echo "ok: the bar fills in blocks at 96 and 120 dpi"
