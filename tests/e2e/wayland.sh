#!/usr/bin/env bash
# On a Wayland session (Weston, with XWayland) the program runs on X11 by
# itself: the photograph shows, Start opens the first popup and a hovered
# highlight's popup opens, both above the main window. Forced onto native
# Wayland, on Weston and on GNOME's Mutter, the photograph shows pixel for
# pixel before and after Start (Wayland's buffers have an alpha channel,
# through which a translucent pixel would let the compositor blend it away),
# and Start opens the first popup, transient for the main window.
source "$(dirname "$0")/lib.sh"
mode=$1
program=$2
photo=$3
FIND_PICTURE=$4

HELP="Instructions for Settings utility"

# Whether all of the window's own pixels show on the outer display; sets
# SHOWN_X and SHOWN_Y to where.
on_top() {
  local found
  import -window "$1" "$E2E_ARTIFACTS/window.png"
  DISPLAY=$OUTER_DISPLAY import -window root "$E2E_ARTIFACTS/screen.png"
  found=$("$FIND_PICTURE" "$E2E_ARTIFACTS/screen.png" "$E2E_ARTIFACTS/window.png" 1) || return 1
  read -r SHOWN_X SHOWN_Y _ <<<"$found"
}

session_runs_on_x11() {
  start_weston
  start_app "$program"
  wait_for_platform xcb
  ! grep -q "platforms/libqwayland" "/proc/$APP_PID/maps" || fail "the Wayland platform is loaded too"
  wait_for_window "Setup" >/dev/null
  wait_for_window "$HELP" >/dev/null
  find_board_photo "$photo" 0.3 || fail "the board photograph is not shown"

  outer_xdotool key Return
  wait_until 10 sh -c "! xdotool search --onlyvisible --name '^$HELP\$' >/dev/null" || fail "Enter did not start"
  first=$(wait_for_window "Connectors")
  find_board_photo "$photo" 0.5 || fail "the board photograph is not shown after Start"
  wait_until 20 on_top "$first" || fail "the first popup is not above the main window"

  # Hovering the factory jumpers opens their popup, above the main window
  # (Weston's X window manager opens it where the first one is).
  outer_xdotool mousemove $(highlight_centre FilterHighlight)
  popup=$(wait_for_window "Factory Use")
  wait_until 20 on_top "$popup" || fail "the hovered popup is not above the main window"
}

# $1 starts the compositor.
native_wayland() {
  "$1"
  export QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1
  start_app "$program"
  wait_for_platform wayland
  wait_until 30 grep -q "set_title(\"$HELP\")" "$E2E_ARTIFACTS/app.log" || fail "no help window"
  find_board_photo "$photo" 0.3 || fail "the board photograph is not shown"

  outer_xdotool key Return
  wait_until 10 grep -q 'set_title("Connectors")' "$E2E_ARTIFACTS/app.log" || fail "Start did not open the first popup"
  local main first
  main=$(toplevel_titled "Setup")
  first=$(toplevel_titled "Connectors")
  grep -q "$first.set_parent($main)" "$E2E_ARTIFACTS/app.log" || fail "the first popup is not transient for the main window"
  find_board_photo "$photo" 0.5 || fail "the board photograph is not shown after Start"
}

# The protocol object of the last top-level window given this title.
toplevel_titled() {
  grep -o "xdg_toplevel@[0-9]*\.set_title(\"$1\")" "$E2E_ARTIFACTS/app.log" | tail -n 1 | cut -d. -f1
}

case $mode in
  session) session_runs_on_x11 ;;
  native) native_wayland start_weston ;;
  gnome) native_wayland start_mutter ;;
  *) fail "unknown mode $mode" ;;
esac
echo "wayland $mode: passed"
