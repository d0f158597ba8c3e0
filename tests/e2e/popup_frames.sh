#!/usr/bin/env bash
# The pointer over a popup's window frame is over the popup: a popup that
# closes on leave stays open while the pointer is on its title bar or
# borders and closes once the pointer leaves them, whatever lies beyond.
# Whether the pointer is inside a popup follows the frame the window manager
# drew, not the layer's frame table.
source "$(dirname "$0")/lib.sh"
program=$1
photo=$2

start_main_window "$program"
close_help_window
locate_board "$MAIN_WINDOW" "$photo" || fail "the board photograph is not shown"

factory=$(highlight_centre FilterHighlight)
connector_right=$(highlight_centre ConnectorHighlight1)
# The main window's client area, and its title bar: no event reaches the
# program when the pointer moves there from another window's frame.
main_client="1279 799"
main_title="640 5"

# Sets CX CY CW CH to a window's client rectangle and FL FR FT FB to its
# frame's widths on the left, right, top and bottom.
frame_of() {
  local id
  id=$(window_named "$1")
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "CX=" $4} /Absolute upper-left Y/ {print "CY=" $4}
    /Width:/ {print "CW=" $2} /Height:/ {print "CH=" $2}')"
  read -r FL FR FT FB < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  [ -n "$FB" ] || fail "the window manager reports no frame for '$1'"
}

# A point on each part of the frame, halfway along it.
frame_point() {
  case $1 in
    title) echo "$((CX + CW / 2)) $((CY - (FT + 1) / 2))" ;;
    left) echo "$((CX - (FL + 1) / 2)) $((CY + CH / 2))" ;;
    right) echo "$((CX + CW + FR / 2)) $((CY + CH / 2))" ;;
    bottom) echo "$((CX + CW / 2)) $((CY + CH + FB / 2))" ;;
  esac
}

# Opens the Factory Use popup and moves the pointer from the highlight into
# it, which makes it close on leave.
open_close_on_leave() {
  point_at "$factory"
  expect_shown "Factory Use" "$1: pointer over the factory jumpers"
  frame_of "Factory Use"
  point_at "$((CX + 60)) $((CY + 30))"
  expect_stays "Factory Use" "$1: moved into the popup"
}

for part in title left right bottom; do
  for beyond in main_client main_title; do
    open_close_on_leave "$part then $beyond"
    point_at "$(frame_point "$part")"
    expect_stays "Factory Use" "on the popup's $part frame"
    point_at "${!beyond}"
    expect_hidden "Factory Use" "from the popup's $part frame to the main window's ${beyond#main_}"
  done
done

open_close_on_leave "directly"
point_at "$main_title"
expect_hidden "Factory Use" "from inside the popup straight to the main window's title"

# From the highlight straight onto the popup's title bar: the pointer is in
# the popup, which stays and closes when the pointer leaves it.
point_at "$factory"
expect_shown "Factory Use" "pointer over the factory jumpers again"
frame_of "Factory Use"
point_at "$(frame_point title)"
expect_stays "Factory Use" "from the highlight onto the popup's title bar"
point_at "$main_client"
expect_hidden "Factory Use" "from the popup's title bar away"

# Beside the Connectors popup's right edge, where the layer's frame table
# would still count as inside it, the pointer is outside: the popup closes.
point_at "$connector_right"
expect_shown "Connectors" "right connector"
frame_of "Connectors"
beside="$((CX + CW + FR + 1)) $((CY - FT + 2))"
read -r bx by <<<"$beside"
((bx < CX - FL + CW + 2 * TOOL_FRAME_BORDER)) && ((by < CY - FT + CH + TOOL_FRAME_CAPTION + 2 * TOOL_FRAME_BORDER)) \
  || fail "the point beside the popup lies outside the layer's frame too: the case tests nothing"
point_at "$beside"
expect_hidden "Connectors" "pointer beside the popup's right edge"
echo "popup frames: passed"
