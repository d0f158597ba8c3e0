#!/usr/bin/env bash
# Each window opens with the focus on its first control in tab order, Tab
# walks its controls in that order, and Space presses the focused button:
# Start in the help window and the example host, Close in the technical
# support and cards windows. A read-only text shows that it has the focus
# by copying its text.
source "$(dirname "$0")/lib.sh"
settings=$1
example_host=$2
clipboard_text=$3

HELP="Instructions for Settings utility"
TECH="Technical Support"

# Whether the focused control copies a text holding $1: a read-only text
# does, a button does not.
copies() {
  xdotool key --clearmodifiers ctrl+a ctrl+c
  [[ "$("$clipboard_text")" == *"$1"* ]]
}

# Activates the window, whose first focus must be its button: Tab moves the
# focus to the window's text, whose start is $2, a second Tab back to the
# button, and Space presses it.
walk_and_press() {
  local window=$1 text=$2 what=$3
  xdotool mousemove 1279 799
  xdotool windowactivate --sync "$window"
  xdotool key --clearmodifiers Tab
  wait_until 10 copies "$text" || fail "$what: Tab did not move the focus from the button to the text"
  xdotool key --clearmodifiers Tab space
}

start_main_window "$settings"
help=$(wait_for_window "$HELP")
walk_and_press "$help" "Settings Program" "help window"
expect_hidden "$HELP" "Space on Start"
expect_shown "Connectors" "Start opens the first highlight's popup"

xdotool windowactivate --sync "$MAIN_WINDOW"
open_menu h
xdotool key --clearmodifiers t
tech=$(wait_for_window "$TECH")
walk_and_press "$tech" "There are several ways" "technical support window"
expect_hidden "$TECH" "Space on Close"

kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

export KPXWDM_SIM_CARDS=0
start_app "$example_host"
host=$(wait_for_window "Example host")
cards=$(wait_for_window "QB-6120\(A\) Cards installed")
close_help_window
walk_and_press "$cards" "No Card Found" "cards window"
expect_hidden "QB-6120\(A\) Cards installed" "Space on Close"

walk_and_press "$host" "Channel 0" "example host"
expect_shown "Total A/D failure" "Space on Start with no card"
echo "keyboard: passed"
