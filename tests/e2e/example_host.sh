#!/usr/bin/env bash
# The example host on the simulated card driver library. With three cards
# its cards window lists them, and Start fills the channel list with the
# first card's readings and hides the hint above it. With no card the pass
# asks "Total A/D failure"; Cancel ends calibration, the button reads Start
# again and starts it again, and the File menu's item reopens the cards
# window. Texts are read by copying them to the clipboard.
source "$(dirname "$0")/lib.sh"
program=$1
clipboard_text=$2

HOST="Example host"
CARDS="QB-6120\(A\) Cards installed"
FAILURE="Total A/D failure"
# Places in the host's client area, from its stored definition: the client
# area is 240 high below the native menu bar.
CLIENT_HEIGHT=240
HINT_RECT="16 40 250 13"
CHANNEL_LIST_POINT="200 120"
BUTTON_RECT="16 200 75 25"
# The cards window has no menu bar; its list fills its top.
CARD_LIST_POINT="150 40"

# Prints the screen position of a point of a window's client area; a menu
# bar above that area is what the window's height has beyond client_height.
screen_point() {
  local window=$1 x=$2 y=$3 client_height=${4:-} win_x win_y win_h
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "win_x=" $4}
    /Absolute upper-left Y/ {print "win_y=" $4} /Height:/ {print "win_h=" $2}')"
  local bar=0
  [ -n "$client_height" ] && bar=$((win_h - client_height))
  echo "$((win_x + x)) $((win_y + bar + y))"
}

host_point() { screen_point "$window" "$1" "$2" "$CLIENT_HEIGHT"; }

click_at() { xdotool mousemove "$1" "$2" click 1; }

# Selects the whole text of the editor at a screen point, copies it and
# prints it.
copied_text() {
  click_at "$1" "$2"
  xdotool key --clearmodifiers ctrl+a ctrl+c
  "$clipboard_text"
}

text_is() {
  local expected=$1
  shift
  [ "$(copied_text "$@")" = "$expected" ]
}

expect_text() {
  local window=$1 expected=$2 what=$3 point
  shift 3
  point=$(screen_point "$window" "$@")
  xdotool windowactivate --sync "$window"
  wait_until 10 text_is "$expected" $point || fail "$what reads '$(copied_text $point)', expected '$expected'"
}

hide_with_escape() {
  local window=$1 title=$2
  xdotool windowactivate --sync "$window"
  xdotool key --clearmodifiers Escape
  wait_until 10 sh -c "! xdotool search --onlyvisible --name '^$title\$' >/dev/null" || fail "Esc did not hide '$title'"
}

# Writes the host's client rectangle x y w h, as shown, to a file.
shoot() {
  local x y w h left top
  read -r x y w h <<<"$1"
  read -r left top < <(host_point "$x" "$y")
  import -window root -crop "${w}x${h}+$left+$top" +repage "$2"
}

hint_shown() {
  shoot "$HINT_RECT" "$E2E_ARTIFACTS/hint.png"
  local dark
  dark=$(convert "$E2E_ARTIFACTS/hint.png" -threshold 50% -negate -format "%[fx:mean]" info:)
  awk -v d="$dark" 'BEGIN { exit !(d > 0.02) }'
}

hint_hidden() { ! hint_shown; }

# The button as it looks with the focus in the channel list and the pointer
# away from it.
shoot_button() {
  click_at $(host_point $CHANNEL_LIST_POINT)
  xdotool mousemove 1279 799
  shoot "$BUTTON_RECT" "$1"
}

button_as_at_start() {
  shoot_button "$E2E_ARTIFACTS/button-now.png"
  [ "$(compare -metric AE "$E2E_ARTIFACTS/button-start.png" "$E2E_ARTIFACTS/button-now.png" null: 2>&1)" = "0" ]
}

click_button() {
  local x y w h
  read -r x y w h <<<"$BUTTON_RECT"
  xdotool windowactivate --sync "$window"
  click_at $(host_point $((x + w / 2)) $((y + h / 2)))
}

# The channel list's lines, given each channel's text.
channel_lines() {
  local channel=0 text
  for text in "$@"; do
    printf 'Channel %d\t%s\n' "$channel" "$text"
    channel=$((channel + 1))
  done
}

# Card 0's channels read 0x100 × (2 × channel + 1), shown with 0 to 10 V in
# 12 bits.
CARD0_READINGS=("0x0100 (0.625 V)" "0x0300 (1.875 V)" "0x0500 (3.125 V)" "0x0700 (4.375 V)"
  "0x0900 (5.625 V)" "0x0B00 (6.875 V)" "0x0D00 (8.125 V)" "0x0F00 (9.375 V)")
NO_READINGS=()
for _ in 0 1 2 3 4 5 6 7; do NO_READINGS+=("no reading"); done

start_host() {
  export KPXWDM_SIM_CARDS=$1
  start_app "$program"
  window=$(wait_for_window "$HOST")
  cards=$(wait_for_window "$CARDS")
  close_help_window
}

exit_host() {
  xdotool windowactivate --sync "$window"
  open_menu f
  xdotool key --clearmodifiers x
  expect_exit 0
}

start_desktop

start_host 3
expect_text "$cards" $'Card 0 at port E000, serial 1001\nCard 1 at port E100, serial 1002\nCard 2 at port E200, serial 1003' \
  "the cards window" $CARD_LIST_POINT
hide_with_escape "$cards" "$CARDS"
hint_shown || fail "no hint above the channel list"
click_button
expect_text "$window" "$(channel_lines "${CARD0_READINGS[@]}")" "the channel list" $CHANNEL_LIST_POINT "$CLIENT_HEIGHT"
wait_until 10 hint_hidden || fail "calibration left the hint shown"
[ -z "$(window_named "$FAILURE")" ] || fail "readings were taken for a total failure"
exit_host

start_host 0
expect_text "$cards" "No Card Found" "the cards window" $CARD_LIST_POINT
hide_with_escape "$cards" "$CARDS"
xdotool windowactivate --sync "$window"
shoot_button "$E2E_ARTIFACTS/button-start.png"
for attempt in first second; do
  click_button
  box=$(wait_for_window "$FAILURE")
  hide_with_escape "$box" "$FAILURE"
  # Another pass would ask again at a tick of the 100 ms timer: none asks
  # in at least ten periods, once the program has handled them.
  ! wait_until 2 visible "$FAILURE" || fail "after Cancel of the $attempt question another pass asked again"
  program_caught_up "$window"
  ! visible "$FAILURE" || fail "after Cancel of the $attempt question another pass asked again"
  wait_until 10 button_as_at_start || fail "after Cancel of the $attempt question the button does not read Start"
done
expect_text "$window" "$(channel_lines "${NO_READINGS[@]}")" "the channel list" $CHANNEL_LIST_POINT "$CLIENT_HEIGHT"
xdotool windowactivate --sync "$window"
open_menu f
xdotool key --clearmodifiers Return
cards=$(wait_for_window "$CARDS")
hide_with_escape "$cards" "$CARDS"
exit_host
echo "example host: passed"
