#!/usr/bin/env bash
# At Qt's display scalings of 125, 150 and 200 % (and at a font DPI of 144,
# which Qt turns into 150 %) the help window, the first popup and the
# technical support window show what they show at 100 %: their sizes in
# device pixels grow with the scale, and they stay on the 1280 x 800 screen.
source "$(dirname "$0")/lib.sh"
program=$1

HELP="Instructions for Settings utility"

# Adds the size of the visible window with this title, in device pixels, to
# SIZES; fails unless the whole window lies on the screen.
record_size() {
  local id x y w h
  id=$(wait_for_window "$1")
  read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
  ((x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 800)) || fail "'$1' at $x, $y, $w x $h leaves the screen"
  SIZES+=("$w $h")
}

# Starts the program with the given environment; SIZES holds the sizes of
# the help window, the first popup and the technical support window.
sizes_with() {
  SIZES=()
  start_app env "$@" "$program"
  local main help
  main=$(wait_for_window "Setup")
  help=$(wait_for_window "$HELP")
  record_size "$HELP"
  xdotool windowactivate --sync "$help"
  xdotool key --clearmodifiers Return
  record_size "Connectors"
  xdotool windowactivate --sync "$main"
  open_menu h
  xdotool key --clearmodifiers t
  record_size "Technical Support"
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
}

start_desktop
sizes_with QT_SCALE_FACTOR=1
base=("${SIZES[@]}")
read -r help_w help_h <<<"${base[0]}"
[ "$help_w" -eq 488 ] && [ "$help_h" -eq 221 ] || fail "help window $help_w x $help_h at 100 %, expected 488 x 221"

# Whether a size is the one at 100 % times the scale, give or take the
# pixel that rounding may add or drop.
scaled() {
  awk -v size="$1" -v base="$2" -v scale="$3" 'BEGIN {
    split(size, s, " "); split(base, b, " ")
    for (i = 1; i <= 2; i++) { d = s[i] - b[i] * scale; if (d > 1 || d < -1) exit 1 }
  }'
}

for setting in QT_SCALE_FACTOR=1.25 QT_SCALE_FACTOR=1.5 QT_SCALE_FACTOR=2 QT_FONT_DPI=144; do
  case $setting in
    QT_FONT_DPI=144) scale=1.5 ;;
    *) scale=${setting#*=} ;;
  esac
  sizes_with "$setting"
  for i in 0 1 2; do
    scaled "${SIZES[$i]}" "${base[$i]}" "$scale" \
      || fail "with $setting window $((i + 1)) is ${SIZES[$i]}, at 100 % ${base[$i]}: not $scale times"
  done
done
echo "scaling: passed"
