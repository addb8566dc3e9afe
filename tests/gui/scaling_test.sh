#!/bin/sh
# Qt's scaling variables, which desktops set for display scaling, each leave the status window
# at its exact size, place and layout at 96 and 120 dpi.
. "$(dirname "$0")/lib.sh"

VARIABLES="QT_SCALE_FACTOR=2
QT_SCREEN_SCALE_FACTORS=1.5
QT_SCREEN_SCALE_FACTORS=screen0=1.5;VNC-0=1.5
QT_AUTO_SCREEN_SCALE_FACTOR=1
QT_ENABLE_HIGHDPI_SCALING=1
QT_USE_PHYSICAL_DPI=1
QT_FONT_DPI=192
QT_SCALE_FACTOR_ROUNDING_POLICY=Ceil
QT_DEVICE_PIXEL_RATIO=2
QT_DPI_ADJUSTMENT_POLICY=AdjustUpOnly
QT_WAYLAND_FORCE_DPI=192"
ALL="QT_ENABLE_HIGHDPI_SCALING=1 QT_USE_PHYSICAL_DPI=1 QT_SCALE_FACTOR_ROUNDING_POLICY=Ceil
QT_SCREEN_SCALE_FACTORS=1.5 QT_SCALE_FACTOR=1.25 QT_FONT_DPI=144"

# bar_box WINDOW HEIGHT: prints "left top width height" of what is not blue below the text line.
bar_box() {
  window_pixels "$1" | awk -v h="$2" '
    $2 * 5 > h * 2 && toupper($3) != "#6688DF" {
      if (l == "" || $1 < l) l = $1; if ($1 > r) r = $1
      if (t == "" || $2 < t) t = $2; if ($2 > b) b = $2
    }
    END { print l, t, r - l + 1, b - t + 1 }'
}

# dpi width height bar_left bar_top bar_width bar_height
while read -r dpi w h bar; do
  gui_start "$dpi"
  P="$WORK/program"
  make_program_folder "$P"
  printf '%s\n%s\n' "$VARIABLES" "$(echo $ALL)" | while read -r setting; do
    # shellcheck disable=SC2086
    (cd / && exec env $setting "$P/fobrent" >"$WORK/app.log" 2>&1) &
    APP_PID=$!
    splash=$(find_window "frmSplash")
    move_away "$(find_window "Открыть")"
    info=$(xwininfo -id "$splash")
    field() { echo "$info" | sed -n "s/^ *$1: *//p"; }
    got="$(field Width)x$(field Height)+$(field 'Absolute upper-left X')+$(field 'Absolute upper-left Y')"
    expect_equal "$dpi dpi, $setting: window" "${w}x$h+$(((1280 - w) / 2))+$(((1024 - h) / 2))" "$got"
    # A busy machine may take a while to repaint what the dialog uncovered: look again then.
    tries=0
    while :; do
      sleep 0.2
      got=$(bar_box "$splash" "$h")
      tries=$((tries + 1))
      if [ "$got" = "$bar" ] || [ $tries -ge 10 ]; then break; fi
    done
    expect_equal "$dpi dpi, $setting: bar" "$bar" "$got"
    cancel_dialog
    finish_with "Ошибка!!!"
    expect_equal "$dpi dpi, $setting: exit code" 0 "$EXIT_CODE"
  done || exit 1
  gui_cleanup
  XVFB_PID=
done <<EOF
96 243 60 7 33 228 20
120 299 74 8 40 281 25
EOF
echo "ok: every Qt scaling variable leaves the window at its exact size at 96 and 120 dpi"
