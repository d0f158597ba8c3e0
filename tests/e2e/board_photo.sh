#!/usr/bin/env bash
# The maximised main window shows the board photograph pixel for pixel,
# centred in the window's outer size as the board image centres itself, with
# a blue ring over each of the three highlighted spots.
source "$(dirname "$0")/lib.sh"
program=$1
photo=$2

start_desktop
start_app "$program"
window=$(wait_for_window "Setup")
wait_until 10 sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT" \
  || fail "the main window is not maximised"
djpeg -pnm "$photo" >"$E2E_ARTIFACTS/photo.ppm"

# The highlights' rectangles in the photograph: x, y, width, height.
highlights=("0 120 49 209" "560 168 40 145" "225 138 104 71")
mask=()
for rect in "${highlights[@]}"; do
  read -r hx hy hw hh <<<"$rect"
  mask+=(-draw "rectangle $hx,$hy $((hx + hw - 1)),$((hy + hh - 1))")
done
convert "$E2E_ARTIFACTS/photo.ppm" -fill black "${mask[@]}" "$E2E_ARTIFACTS/photo-masked.ppm"

# The window's client area holds the native menu bar, whose height the layer
# does not fix; the board's place follows from it through the frame metrics
# (sizeable frame 4, caption 19, menu bar 19).
photo_where_centred() {
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "win_x=" $4} /Absolute upper-left Y/ {print "win_y=" $4}
    /Width:/ {print "win_w=" $2} /Height:/ {print "win_h=" $2}')"
  import -window root "$E2E_ARTIFACTS/screen.png"
  local left=$(((win_w + 8 - 600) / 2)) menu_bar outer_h top differing
  for menu_bar in $(seq 10 40); do
    outer_h=$((win_h - menu_bar + 19 + 8 + 19))
    top=$(((outer_h - 414) / 2))
    convert "$E2E_ARTIFACTS/screen.png" -crop "600x414+$((win_x + left))+$((win_y + menu_bar + top))" +repage \
      "$E2E_ARTIFACTS/shown.ppm"
    convert "$E2E_ARTIFACTS/shown.ppm" -fill black "${mask[@]}" "$E2E_ARTIFACTS/shown-masked.ppm"
    differing=$(compare -metric AE "$E2E_ARTIFACTS/shown-masked.ppm" "$E2E_ARTIFACTS/photo-masked.ppm" null: 2>&1 || true)
    [ "$differing" = "0" ] && return 0
  done
  return 1
}

wait_until 20 photo_where_centred \
  || fail "the photograph is not shown pixel for pixel where the board centres itself"

blue_of() {
  convert "$1" -crop "$2" +repage -format "%[fx:mean.b - (mean.r + mean.g) / 2]" info:
}
for rect in "${highlights[@]}"; do
  read -r hx hy hw hh <<<"$rect"
  shown=$(blue_of "$E2E_ARTIFACTS/shown.ppm" "${hw}x${hh}+$hx+$hy")
  original=$(blue_of "$E2E_ARTIFACTS/photo.ppm" "${hw}x${hh}+$hx+$hy")
  awk -v s="$shown" -v o="$original" 'BEGIN { exit !(s > o + 0.01) }' \
    || fail "no blue ring over the spot at $hx, $hy ($shown against $original)"
done
echo "board photo: passed"
