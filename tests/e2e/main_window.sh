#!/usr/bin/env bash
# The program opens its maximised "Setup" window; Alt+F then E ends it with
# status 0.
source "$(dirname "$0")/lib.sh"
program=$1

start_main_window "$program"
window=$MAIN_WINDOW

wait_until 10 sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT" \
  || fail "the main window is not maximised"
close_help_window
xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key --clearmodifiers e
expect_exit 0
echo "main window: passed"
