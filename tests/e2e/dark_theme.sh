#!/usr/bin/env bash
# Under a dark theme (qt6ct's "darker" scheme, or GTK's Adwaita dark) the
# help window and the popups are dark with light, readable text. With
# qt6ct, the user's switch to a light scheme while the program runs turns
# the open popup light. A host form's context menu is dark and readable
# too, and its tooltip readable in the colours the theme gives tooltips
# (Qt's own light ones where the GTK theme gives none).
source "$(dirname "$0")/lib.sh"
theme=$1
program=$2
host_features=$3

HELP="Instructions for Settings utility"

# Sets qt6ct's colour scheme as its configuration tool does, replacing the
# file, which is what qt6ct watches for.
use_qt6ct_scheme() {
  local dir="$XDG_CONFIG_HOME/qt6ct"
  mkdir -p "$dir"
  printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/%s.conf\ncustom_palette=true\nstyle=Fusion\n' "$1" \
    >"$dir/new.conf"
  mv "$dir/new.conf" "$dir/qt6ct.conf"
}

# For an area of a window: the luminance of its commonest colour (the
# background), that of the colour farthest from it (the text) and their
# contrast ratio, as the accessibility guidelines define them.
text_on_background() {
  import -window "$1" "$E2E_ARTIFACTS/window.png"
  convert "$E2E_ARTIFACTS/window.png" -crop "$2" +repage -depth 8 -format %c histogram:info:- |
    sed -n 's/^ *\([0-9]*\): *(\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p' |
    awk 'function linear(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
      { count[NR] = $1; lum[NR] = 0.2126 * linear($2) + 0.7152 * linear($3) + 0.0722 * linear($4)
        if ($1 > count[back]) back = NR }
      END {
        text = back
        for (i in lum) if ((lum[i] - lum[back]) ^ 2 > (lum[text] - lum[back]) ^ 2) text = i
        high = lum[text] > lum[back] ? lum[text] : lum[back]
        low = lum[text] > lum[back] ? lum[back] : lum[text]
        printf "%.3f %.3f %.2f\n", lum[back], lum[text], (high + 0.05) / (low + 0.05)
      }'
}

# Whether an area of a window shows a dark background under light text,
# or, with "light", the other way round, or with "readable" either, body
# text with a contrast of 4.5 or more; SEEN tells what it shows.
shows_text() {
  local back text contrast
  read -r back text contrast < <(text_on_background "$1" "$2")
  SEEN="background $back, text $text, contrast $contrast"
  case $3 in
    dark) awk -v b="$back" -v t="$text" -v c="$contrast" 'BEGIN { exit !(b < 0.1 && t > b && c >= 4.5) }' ;;
    light) awk -v b="$back" -v t="$text" -v c="$contrast" 'BEGIN { exit !(b > 0.5 && t < b && c >= 4.5) }' ;;
    *) awk -v c="$contrast" 'BEGIN { exit !(c >= 4.5) }' ;;
  esac
}

# $4 names the area for the failure message.
expect_text() {
  wait_until 10 shows_text "$1" "$2" "$3" || fail "$4: $SEEN; expected $3 with readable text"
}

# Checks that an area without text is dark.
expect_dark_face() {
  local back
  read -r back _ < <(text_on_background "$1" "$2")
  awk -v b="$back" 'BEGIN { exit !(b < 0.1) }' || fail "$3: luminance $back, expected dark"
}

start_desktop
export XDG_RUNTIME_DIR="$E2E_ARTIFACTS/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
case $theme in
  qt6ct)
    export QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME="$E2E_ARTIFACTS/config"
    use_qt6ct_scheme darker
    ;;
  gtk3) export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark ;;
  *) fail "unknown theme $theme" ;;
esac
start_app "$program"
help=$(wait_for_window "$HELP")
# The heading, on the window's own face.
expect_text "$help" 400x20+40+0 dark "the help window's heading"

xdotool windowactivate --sync "$help"
xdotool key --clearmodifiers Return
popup=$(wait_for_window "Connectors")
# The popup's memo holds its text; its face shows between the memo and the
# buttons.
memo=150x40+10+14
expect_text "$popup" "$memo" dark "the popup's text"
expect_dark_face "$popup" 180x4+6+69 "the popup's face"

if [ "$theme" = qt6ct ]; then
  use_qt6ct_scheme airy
  expect_text "$popup" "$memo" light "the popup's text after the switch to a light scheme"
  use_qt6ct_scheme darker
fi
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

# The program's first visible window of a kind that the window manager
# does not manage ("tooltip" or "menu"), once it shows.
unmanaged_window() {
  local ids
  ids=$(unmanaged_windows "$1")
  [ -n "$ids" ] && head -n 1 <<<"$ids"
}

# The whole of a window, as an area.
whole() {
  xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+0+0"}'
}

start_app "$host_features"
host=$(wait_for_window "Host features.*")
xdotool windowactivate --sync "$host"
read -r x y < <(xwininfo -id "$host" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
  END {print x, y}')
# The highlight's middle and a place of the board, in the host's client area.
xdotool mousemove $((x + 150)) $((y + 90))
wait_until 10 unmanaged_window tooltip || fail "no tooltip over the hinted highlight"
tip=$(unmanaged_window tooltip)
expect_text "$tip" "$(whole "$tip")" readable "the tooltip"
xdotool mousemove $((x + 60)) $((y + 180)) click 3
wait_until 10 unmanaged_window menu || fail "no context menu on a right click"
menu=$(unmanaged_window menu)
expect_text "$menu" "$(whole "$menu")" dark "the context menu"
echo "dark theme $theme: passed"
