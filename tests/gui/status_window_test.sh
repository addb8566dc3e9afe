#!/bin/sh
# The status window at several screen densities: its size, its place in the middle of the
# screen and what it shows while the file dialog waits.
. "$(dirname "$0")/lib.sh"

# dpi width height bar_left bar_top bar_width bar_height label_left label_top
CASES="96 243 60 7 33 228 20 7 7
120 299 74 8 40 281 25 8 8
144 374 93 10 50 351 31 10 10"

BLUE="#6688DF"

# look_at_pixels: prints "ok" or what is wrong with the window's pixels in $WORK/pixels.
look_at_pixels() {
  # Everything outside the bar and the text line is the picture's blue; the bar's edge is
  # all drawn over; the text is white and starts at the label's corner.
  awk -v blue="$BLUE" -v bx="$bx" -v by="$by" -v bw="$bw" -v bh="$bh" \
    -v lx="$lx" -v ly="$ly" -v w="$w" '
    {
      x = $1; y = $2; c = toupper($3)
      inbar = x >= bx && x < bx + bw && y >= by && y < by + bh
      edge = inbar && (x == bx || x == bx + bw - 1 || y == by || y == by + bh - 1)
      inlabel = x >= lx && x < w - lx && y >= ly && y < by - 2
      if (edge && c == blue) { print "bar edge is blue at " x "," y; bad = 1; exit }
      if (!inbar && !inlabel && c != blue) { print "stray " c " at " x "," y; bad = 1; exit }
      # Anti-aliased text has few pure white pixels: count the near-white ones.
      if (inlabel && substr(c, 2, 2) >= "D0" && substr(c, 4, 2) >= "D0") {
        white++
        if (minx == "" || x < minx) minx = x
        if (miny == "" || y < miny) miny = y
      }
    }
    END {
      if (bad) exit
      if (white < 20) { print "only " white " near-white pixels in the text line"; exit }
      if (minx > lx + 3 || miny > ly + 5) { print "text starts at " minx "," miny; exit }
      print "ok"
    }' "$WORK/pixels"
}

# check_window DPI W H BX BY BW BH LX LY: starts the program at DPI and checks its window.
check_window() {
  dpi=$1 w=$2 h=$3 bx=$4 by=$5 bw=$6 bh=$7 lx=$8 ly=$9
  gui_start "$dpi"
  P="$WORK/program"
  make_program_folder "$P"
  start_program "$P"
  dialog=$(find_window "Открыть")
  splash=$(find_window "frmSplash")

  info=$(xwininfo -id "$splash")
  field() { echo "$info" | sed -n "s/^ *$1: *//p"; }
  expect_equal "$dpi dpi: width" "$w" "$(field Width)"
  expect_equal "$dpi dpi: height" "$h" "$(field Height)"
  expect_equal "$dpi dpi: left" $(((1280 - w) / 2)) "$(field 'Absolute upper-left X')"
  expect_equal "$dpi dpi: top" $(((1024 - h) / 2)) "$(field 'Absolute upper-left Y')"
  expect_equal "$dpi dpi: xdotool geometry" "${w}x$h" \
    "$(xdotool getwindowgeometry "$splash" | sed -n 's/^ *Geometry: //p')"

  # The dialog is centred as well; out of the way it hides nothing of the window.
  move_away "$dialog"
  # A busy machine may take a while to repaint what the dialog uncovered: look again then.
  tries=0
  while :; do
    sleep 0.3
    tries=$((tries + 1))
    window_pixels "$splash" >"$WORK/pixels"
    verdict=$(look_at_pixels)
    if [ "$verdict" = ok ] || [ $tries -ge 10 ]; then break; fi
  done
  expect_equal "$dpi dpi: pixel count" $((w * h)) "$(wc -l <"$WORK/pixels")"
  expect_equal "$dpi dpi: pixels" ok "$verdict"

  # Clicks and keys on the window reach nothing: the picture stays, the dialog waits. A window
  # manager gives the keyboard to the waiting dialog instead.
  if [ "$dpi" = 120 ]; then
    xdotool mousemove --window "$splash" 20 20 click 1 mousemove --window "$splash" 100 50 click 1
    if [ -n "$WM_PID" ]; then
      sleep 0.3
      expect_equal "the window that has the keyboard after a click" "$dialog" \
        "$(xdotool getactivewindow)"
    else
      xdotool windowfocus "$splash" 2>/dev/null || true
      xdotool key --clearmodifiers Return space Escape a
    fi
    sleep 0.3
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after input on its window"
    find_window "Открыть" >/dev/null
    window_pixels "$splash" | cmp -s - "$WORK/pixels" || fail "input changed the window"
  fi

  cancel_dialog
  finish_with "Ошибка!!!"
  expect_equal "$dpi dpi: exit code" 0 "$EXIT_CODE"
  gui_cleanup
  XVFB_PID=
}

while read -r row; do
  # shellcheck disable=SC2086
  check_window $row
done <<EOF
$CASES
EOF
echo "ok: status window size, place and look at 96, 120 and 144 dpi"
