#!/usr/bin/env bash
# Real pointer moves and clicks over the highlights open, keep and close
# their popups.
source "$(dirname "$0")/lib.sh"
program=$1
photo=$2

start_main_window "$program"
window=$MAIN_WINDOW
close_help_window
locate_board "$window" "$photo" || fail "the board photograph is not shown"

# Pointer targets on screen: the spots' centres, and a place away from all.
factory=$(highlight_centre FilterHighlight)
connector_left=$(highlight_centre ConnectorHighlight0)
connector_right=$(highlight_centre ConnectorHighlight1)
away="1279 799"

# Clicks a button of a popup by its place in the client area.
click_in() {
  local id x y
  id=$(window_named "$1")
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}')"
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
}
# Moves the pointer into a popup's memo.
enter_popup() {
  local id x y
  id=$(window_named "$1")
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}')"
  xdotool mousemove $((x + 60)) $((y + 30))
}

point_at "$factory"
expect_shown "Factory Use" "pointer over the factory jumpers"
point_at "$away"
expect_hidden "Factory Use" "pointer moved away"

point_at "$factory"
expect_shown "Factory Use" "pointer back over the factory jumpers"
xdotool click 1
point_at "$away"
expect_stays "Factory Use" "pinned by a click"
# The view software centres show; BOARDSETUP_SCREENSHOT names the PNG to write.
[ -z "${BOARDSETUP_SCREENSHOT:-}" ] || import -window root "$BOARDSETUP_SCREENSHOT"
enter_popup "Factory Use"
point_at "$away"
expect_stays "Factory Use" "pinned, leaving the popup"
click_in "Factory Use" 159 86
expect_hidden "Factory Use" "Done"

point_at "$factory"
expect_shown "Factory Use" "entered once more"
enter_popup "Factory Use"
expect_stays "Factory Use" "moved into the popup"
point_at "$away"
expect_hidden "Factory Use" "left the popup it was moved into"

point_at "$connector_left"
expect_shown "Connectors" "left connector"
point_at "$away"
expect_hidden "Connectors" "away from the left connector"
point_at "$connector_right"
expect_shown "Connectors" "right connector"
[ "$(xdotool search --name '^Connectors$' | wc -l)" -eq 1 ] || fail "the connectors have more than one popup"
point_at "$away"
expect_hidden "Connectors" "away from the right connector"
echo "popups: passed"
