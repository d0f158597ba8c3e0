#!/usr/bin/env bash
# A host form of the components on the real window system: the pointer
# resting on a hinted highlight shows a tooltip, a right click on the board
# opens its context menu at the pointer, whose item runs, and the Menu key
# and Shift+F10 open it once each at the board's corner. A click on the
# radio panel enters it. The title counts menus, chosen items and entries.
source "$(dirname "$0")/lib.sh"
program=$1

# Places in the host's client area, from its stored definition.
BOARD="20 20"
SPOT_CENTRE="150 90"
BOARD_POINT="60 180"
PANEL_POINT="400 70"

# The title as a pattern of window names.
title() { echo "Host features \\(menus $1, zoom $2, panel entered $3\\)"; }

# Prints the screen position of a point of the host's client area.
host_point() {
  local win_x win_y
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "win_x=" $4}
    /Absolute upper-left Y/ {print "win_y=" $4}')"
  echo "$((win_x + $1)) $((win_y + $2))"
}

shown() { [ -n "$(unmanaged_windows "$1")" ]; }
gone() { [ -z "$(unmanaged_windows "$1")" ]; }

# Waits for the one context menu and checks that it opened at a point.
expect_menu_at() {
  local menu x y
  wait_until 10 shown menu || fail "$3: no context menu"
  program_caught_up "$window"
  menu=$(unmanaged_windows menu)
  [ "$(wc -w <<<"$menu")" -eq 1 ] || fail "$3: more than one menu"
  eval "$(xwininfo -id "$menu" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}')"
  [ "$x $y" = "$1 $2" ] || fail "$3: the menu opened at $x $y, not at $1 $2"
}

close_menu() {
  xdotool key --clearmodifiers Escape
  wait_until 10 gone menu || fail "Escape left the menu open"
}

start_desktop
start_app "$program"
window=$(wait_for_window "$(title 0 0 0)")
xdotool windowactivate --sync "$window"

point_at "$(host_point $SPOT_CENTRE)"
wait_until 10 shown tooltip || fail "no tooltip over the hinted highlight"
point_at "1279 799"
wait_until 10 gone tooltip || fail "the tooltip stays after the pointer left"

read -r x y < <(host_point $BOARD_POINT)
xdotool mousemove "$x" "$y" click 3
expect_menu_at "$x" "$y" "a right click on the board"
xdotool key --clearmodifiers z
wait_for_window "$(title 1 1 0)" >/dev/null

# The click gives the board the focus, for the keys.
xdotool mousemove "$x" "$y" click 1
read -r corner_x corner_y < <(host_point $BOARD)
xdotool key --clearmodifiers Menu
expect_menu_at "$corner_x" "$corner_y" "the Menu key"
close_menu
xdotool key --clearmodifiers shift+F10
expect_menu_at "$corner_x" "$corner_y" "Shift+F10"
close_menu
wait_for_window "$(title 3 1 0)" >/dev/null

xdotool mousemove $(host_point $PANEL_POINT) click 1
wait_for_window "$(title 3 1 1)" >/dev/null
echo "host features: passed"
