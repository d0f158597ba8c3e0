#!/usr/bin/env bash
# The keyboard reaches the popups through the Options menu; Next walks on.
source "$(dirname "$0")/lib.sh"
program=$1

start_main_window "$program"
window=$MAIN_WINDOW
close_help_window

choose_connectors() {
  xdotool windowactivate --sync "$window"
  open_menu o
  xdotool key --clearmodifiers c
}
choose_connectors
wait_until 10 visible "Connectors" || fail "Options, Connectors opened no popup"
for target in "100 100" "1279 799" "640 400"; do
  point_at "$target"
  expect_stays "Connectors" "chosen from the menu, pointer at $target"
done
xdotool mousemove 1279 799

choose_connectors
wait_until 10 sh -c "! xdotool search --onlyvisible --name '^Connectors\$' >/dev/null" \
  || fail "choosing the checked item did not close the popup"

choose_connectors
popup=$(wait_for_window "Connectors")
eval "$(xwininfo -id "$popup" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}')"
xdotool mousemove $((x + 97)) $((y + 86)) click 1
wait_until 10 visible "Factory Use" || fail "Next did not open Factory Use"
visible "Connectors" && fail "Next left Connectors open"
echo "menus: passed"
