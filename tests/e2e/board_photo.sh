#!/usr/bin/env bash
# The maximised main window shows the board photograph pixel for pixel,
# centred in the window's outer size as the board image centres itself, with
# a blue ring over each of the three highlighted spots.
source "$(dirname "$0")/lib.sh"
program=$1
photo=$2

start_main_window "$program"
window=$MAIN_WINDOW
close_help_window
locate_board "$window" "$photo" \
  || fail "the photograph is not shown pixel for pixel where the board centres itself"

blue_of() {
  convert "$1" -crop "$2" +repage -format "%[fx:mean.b - (mean.r + mean.g) / 2]" info:
}
for rect in "${HIGHLIGHTS[@]}"; do
  read -r hx hy hw hh <<<"$rect"
  shown=$(blue_of "$E2E_ARTIFACTS/shown.ppm" "${hw}x${hh}+$hx+$hy")
  original=$(blue_of "$E2E_ARTIFACTS/photo.ppm" "${hw}x${hh}+$hx+$hy")
  awk -v s="$shown" -v o="$original" 'BEGIN { exit !(s > o + 0.01) }' \
    || fail "no blue ring over the spot at $hx, $hy ($shown against $original)"
done
echo "board photo: passed"
