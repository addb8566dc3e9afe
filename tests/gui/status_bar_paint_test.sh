#!/bin/sh
# The status window's bar at every position, at 96 and 120 dpi: on screen as required, and
# painted only when its pixels change (each paint waits on the X server).
. "$(dirname "$0")/lib.sh"
for dpi in 96 120; do
  gui_start "$dpi"
  QT_ENABLE_HIGHDPI_SCALING=0 "$FOBRENT_BUILD/tests/status_bar_paint" >"$WORK/paint.log" 2>&1 ||
    fail "$dpi dpi: $(cat "$WORK/paint.log")"
  echo "$dpi dpi: $(grep '^ok' "$WORK/paint.log")"
  gui_cleanup
  XVFB_PID=
done
echo "ok: the bar shows every position and paints only changes"
