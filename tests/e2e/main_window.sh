#!/usr/bin/env bash
# The program opens its maximised "Setup" window; Alt+F then E ends it with
# status 0, and so does the window manager's close, with a popup open.
source "$(dirname "$0")/lib.sh"
program=$1

start_main_window "$program"
close_help_window
xdotool windowactivate --sync "$MAIN_WINDOW"
open_menu f
xdotool key --clearmodifiers e
expect_exit 0

start_app "$program"
MAIN_WINDOW=$(wait_for_window "Setup")
help=$(wait_for_window "Instructions for Settings utility")
xdotool windowactivate --sync "$help"
xdotool key --clearmodifiers Return
wait_for_window "Connectors" >/dev/null
xdotool windowactivate --sync "$MAIN_WINDOW"
xdotool key --clearmodifiers alt+F4
expect_exit 0
echo "main window: passed"
