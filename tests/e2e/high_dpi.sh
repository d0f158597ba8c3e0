#!/usr/bin/env bash
# At a device pixel ratio of 2 the program keeps its layout, twice as large:
# the help window takes the size it has at 1.0 on this screen, 976 x 442,
# twice over, and the photograph is scaled smoothly where the board centres
# itself.
source "$(dirname "$0")/lib.sh"
program=$1
photo=$2

start_desktop 2560x1600x24
export QT_SCALE_FACTOR=2
start_app "$program"
window=$(wait_for_window "Setup")
help=$(wait_for_window "Instructions for Settings utility")
read -r width height < <(xwininfo -id "$help" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
[ "$width" -eq 1952 ] && [ "$height" -eq 884 ] || fail "help window $width x $height pixels, expected 1952 x 884"
close_help_window

mapfile -t mask < <(highlight_mask 2)
djpeg -pnm "$photo" | convert - -filter Triangle -resize 200% -fill black "${mask[@]}" "$E2E_ARTIFACTS/smooth.ppm"
djpeg -pnm "$photo" | convert - -filter Point -resize 200% -fill black "${mask[@]}" "$E2E_ARTIFACTS/blocky.ppm"

# Where the board centres itself, in logical pixels below the menu bar; the
# screen shows twice that. The window's logical size is its size on screen
# halved and rounded, a half up.
photo_scaled_smoothly() {
  local win_x win_y win_w win_h smooth blocky
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "win_x=" $4} /Absolute upper-left Y/ {print "win_y=" $4}
    /Width:/ {print "win_w=" $2} /Height:/ {print "win_h=" $2}')"
  import -window root "$E2E_ARTIFACTS/screen.png"
  local left=$((((win_w + 1) / 2 + 2 * FRAME_BORDER - BOARD_WIDTH) / 2))
  local top=$((((win_h + 1) / 2 + FRAME_CAPTION + 2 * FRAME_BORDER - BOARD_HEIGHT) / 2))
  convert "$E2E_ARTIFACTS/screen.png" \
    -crop "$((2 * BOARD_WIDTH))x$((2 * BOARD_HEIGHT))+$((win_x + 2 * left))+$((win_y + 2 * (MENU_BAR_HEIGHT + top)))" \
    +repage -fill black "${mask[@]}" "$E2E_ARTIFACTS/shown.ppm"
  smooth=$(compare -metric PSNR "$E2E_ARTIFACTS/shown.ppm" "$E2E_ARTIFACTS/smooth.ppm" null: 2>&1 || true)
  blocky=$(compare -metric PSNR "$E2E_ARTIFACTS/shown.ppm" "$E2E_ARTIFACTS/blocky.ppm" null: 2>&1 || true)
  awk -v s="$smooth" -v b="$blocky" 'BEGIN { exit !(s + 0 > 30 && s + 0 > b + 0) }'
}
wait_until 20 photo_scaled_smoothly || fail "the photograph is not shown scaled smoothly where the board centres itself"
echo "high dpi: passed"
