# Shared helpers of the end-to-end tests: a private X server with a window
# manager, the program under test, and waits with a bound instead of sleeps.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/tools.sh"

E2E_PIDS=()
# For the tests that ctest runs: FRAME_BORDER, FRAME_CAPTION and
# MENU_BAR_HEIGHT of a sizeable form, and TOOL_FRAME_BORDER and
# TOOL_FRAME_CAPTION of a sizeable tool window, from the layer's table;
# BOARD_WIDTH, BOARD_HEIGHT, HIGHLIGHT_NAMES and HIGHLIGHTS (each "x y width
# height" in the photograph) from the main form's definition. CI and the
# benchmarks use the rest of these helpers without them.
if [ -n "${E2E_FRAME_METRICS:-}" ]; then
  eval "$("$E2E_FRAME_METRICS")"
fi
if [ -n "${E2E_BOARD_LAYOUT:-}" ]; then
  eval "$("$E2E_BOARD_LAYOUT")"
fi
if [ -z "${E2E_ARTIFACTS:-}" ]; then
  E2E_ARTIFACTS=$(mktemp -d)
  E2E_OWN_ARTIFACTS=1
fi

# Stops what the test started; a failed test keeps its logs and screenshots.
e2e_cleanup() {
  local status=$? pid
  [ -z "${E2E_SESSION_BUS_PID:-}" ] || kill_session_bus
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[$i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "$status" -eq 0 ] && [ -n "${E2E_OWN_ARTIFACTS:-}" ]; then
    rm -rf "$E2E_ARTIFACTS"
  else
    echo "artifacts: $E2E_ARTIFACTS" >&2
  fi
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the command in the remaining arguments to succeed.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# Starts Xvfb (1280 × 800 unless given) on a display it picks itself, and
# openbox on it.
start_desktop() {
  local size=${1:-1280x800x24}
  require_tools Xvfb openbox xdotool xdpyinfo xprop
  start_x_server "$size"
  start_window_manager || start_window_manager || fail "openbox did not start"
  # The pointer waits in the screen's corner, away from every highlight.
  local width=${size%%x*} rest=${size#*x}
  xdotool mousemove $((width - 1)) $((${rest%%x*} - 1))
  export QT_QPA_PLATFORM=xcb
}

# The server does not reset when its last client leaves (-noreset): the
# checks below connect and leave, and a client arriving during a reset (the
# window manager, on a loaded machine) is refused. A server that dies right
# after starting is replaced by a new one.
start_x_server() {
  local attempt
  for attempt in 1 2 3; do
    launch_x_server "$1" && return 0
    echo "Xvfb attempt $attempt failed" >>"$E2E_ARTIFACTS/xvfb.log"
  done
  fail "Xvfb did not start"
}

launch_x_server() {
  local display_file="$E2E_ARTIFACTS/display" pid
  rm -f "$display_file"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$display_file" >>"$E2E_ARTIFACTS/xvfb.log" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  wait_until 10 test -s "$display_file" || return 1
  export DISPLAY=":$(cat "$display_file")"
  wait_until 10 xdpyinfo || return 1
  kill -0 "$pid" 2>/dev/null
}

# A Wayland session as desktops start one: Weston in a 1280 × 800 window of a
# private Xvfb, with XWayland, without a panel. Programs started afterwards
# see WAYLAND_DISPLAY and DISPLAY (XWayland) and no QT_QPA_PLATFORM; input
# goes to Weston's window on OUTER_DISPLAY (use outer_xdotool).
start_weston() {
  start_x_server 1280x832x24
  export OUTER_DISPLAY=$DISPLAY
  export XDG_RUNTIME_DIR="$E2E_ARTIFACTS/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  printf '[core]\nidle-time=0\n[shell]\npanel-position=none\n' >"$E2E_ARTIFACTS/weston.ini"
  weston --config="$E2E_ARTIFACTS/weston.ini" --backend=x11-backend.so --xwayland --socket=wayland-e2e \
    --width=1280 --height=800 >"$E2E_ARTIFACTS/weston.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 15 grep -q 'xserver listening on display' "$E2E_ARTIFACTS/weston.log" || fail "Weston did not start"
  export WAYLAND_DISPLAY=wayland-e2e
  export DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_ARTIFACTS/weston.log" | head -n 1)
  unset QT_QPA_PLATFORM
  # Weston takes the pointer when it enters its window, at the top left of a
  # slightly taller screen.
  wait_until 10 sh -c "DISPLAY=$OUTER_DISPLAY xwininfo -root -children | grep -q 'Weston Compositor'" \
    || fail "no Weston window"
  outer_xdotool mousemove 1279 831
  outer_xdotool mousemove 1279 799
  # XWayland keeps a pointer of its own, at the centre of its screen (on the
  # board), until Weston's pointer enters one of its windows: a window that
  # maps there gets an enter where the pointer is not.
  xdotool mousemove 1279 799
  [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:1279 y:799" ] || fail "XWayland's pointer did not move"
}

outer_xdotool() { DISPLAY=$OUTER_DISPLAY xdotool "$@"; }

# GNOME's compositor: Mutter nested in a 1280 × 800 window of a private Xvfb,
# without XWayland, on a session bus of its own. Programs started afterwards
# see WAYLAND_DISPLAY; input goes to Mutter's window on OUTER_DISPLAY (use
# outer_xdotool).
start_mutter() {
  start_x_server 1280x800x24
  export OUTER_DISPLAY=$DISPLAY
  export XDG_RUNTIME_DIR="$E2E_ARTIFACTS/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  start_session_bus
  MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x800 mutter --nested --no-x11 --wayland-display=wayland-e2e \
    >"$E2E_ARTIFACTS/mutter.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 30 test -S "$XDG_RUNTIME_DIR/wayland-e2e" || fail "Mutter did not start"
  export WAYLAND_DISPLAY=wayland-e2e
  wait_until 10 sh -c "xwininfo -root -children | grep -q '\"mutter\"'" || fail "no Mutter window"
  # Keys go to the window under the pointer.
  outer_xdotool mousemove 1279 799
}

# A D-Bus session bus of the test's own, as a desktop session has one.
start_session_bus() {
  local address pid
  { read -r address && read -r pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  E2E_PIDS+=("$pid")
  E2E_SESSION_BUS_PID=$pid
  export DBUS_SESSION_BUS_ADDRESS=$address
}

# The desktop's accessibility bus on a session bus of the test's own, as a
# screen reader finds it, screen reading switched on; its sockets in a
# runtime directory of the test's own. The bus launcher, the bus and the
# registry start as they are first asked for. libdbus never autolaunches a
# bus of its own, as the session bus is set.
start_accessibility_bus() {
  require_tools dbus-daemon dbus-send ps
  export XDG_RUNTIME_DIR="$E2E_ARTIFACTS/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  start_session_bus
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null \
    || fail "no accessibility bus"
}

# Whether a process runs (a zombie that nobody reaps does not).
running() {
  local state
  state=$(ps -o stat= -p "$1") && [[ $state != Z* ]]
}

# The running processes started on the test's session bus, whoever started
# them: they carry its address.
session_processes() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" \
      && running "$pid" && echo "$pid"
  done
  return 0
}

# Stops what the session bus started (the accessibility bus and its
# registry) and the bus itself, once the programs the test started on it
# have ended; fails if any of them survives.
stop_session_bus() {
  kill_session_bus
  wait_until 10 stopped "$E2E_SESSION_BUS_PID" || fail "the session bus survived"
  wait_until 10 test -z "$(session_processes)" || fail "processes of the session bus survived: $(session_processes)"
}

kill_session_bus() {
  local pid
  for pid in $(session_processes) "$E2E_SESSION_BUS_PID"; do
    kill "$pid" 2>/dev/null || true
  done
}

stopped() { ! running "$1"; }

# Waits until the program has loaded the Qt platform plugin of this name.
wait_for_platform() {
  wait_until 30 grep -q "platforms/libq$1" "/proc/$APP_PID/maps" || fail "the program does not run on $1"
}

# Finds the board photograph in screenshots of the outer display, at least
# the given share of its pixels shown exactly (windows may cover the rest),
# at the same place twice in a row, as the board centres itself while it
# paints; sets BOARD_X and BOARD_Y.
find_board_photo() {
  local photo=$1 share=$2 found attempt previous=none
  require_tools djpeg import
  djpeg -pnm "$photo" >"$E2E_ARTIFACTS/photo.ppm"
  for attempt in $(seq 1 50); do
    DISPLAY=$OUTER_DISPLAY import -window root "$E2E_ARTIFACTS/screen.png"
    if found=$("$FIND_PICTURE" "$E2E_ARTIFACTS/screen.png" "$E2E_ARTIFACTS/photo.ppm" "$share"); then
      read -r BOARD_X BOARD_Y _ <<<"$found"
      [ "$previous" = "$BOARD_X $BOARD_Y" ] && return 0
      previous="$BOARD_X $BOARD_Y"
    fi
    sleep 0.2
  done
  return 1
}

# A freshly started X server occasionally refuses openbox's first connection.
start_window_manager() {
  openbox --sm-disable >>"$E2E_ARTIFACTS/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 10 sh -c 'xprop -root _NET_SUPPORTED | grep -q _NET_ACTIVE_WINDOW'
}

# Starts a program; its process id is in APP_PID.
start_app() {
  "$@" >"$E2E_ARTIFACTS/app.log" 2>&1 &
  APP_PID=$!
  E2E_PIDS+=("$APP_PID")
}

# Starts the desktop and the program and waits for its maximised main
# window, whose id is in MAIN_WINDOW.
start_main_window() {
  start_desktop
  start_app "$@"
  MAIN_WINDOW=$(wait_for_window "Setup")
  wait_until 10 sh -c "xprop -id $MAIN_WINDOW _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT" \
    || fail "the main window is not maximised"
}

# Prints the id of the visible window with exactly this title.
window_named() {
  xdotool search --onlyvisible --name "^$1\$" | head -n 1
}

wait_for_window() {
  wait_until "${2:-30}" window_named "$1" || fail "no window titled '$1'"
  window_named "$1"
}

point_at() { xdotool mousemove $1; }
visible() { [ -n "$(window_named "$1")" ]; }
# $2 names the step for the failure message.
expect_shown() { wait_until 10 visible "$1" || fail "$2: no window '$1'"; }
expect_hidden() { wait_until 10 sh -c "! xdotool search --onlyvisible --name '^$1\$' >/dev/null" || fail "$2: '$1' still shown"; }
# Waits until the program has handled the input sent to it so far, through
# one of its windows.
program_caught_up() {
  "$E2E_PROGRAM_SYNC" "$1" || fail "the program does not answer"
}
# Still shown once the program has handled the pointer moves that would have
# closed it.
expect_stays() {
  local id
  id=$(window_named "$1" || true)
  [ -n "$id" ] || fail "$2: '$1' closed"
  program_caught_up "$id"
  visible "$1" || fail "$2: '$1' closed"
}

# The help window opens by itself shortly after start; closing it through
# the window manager hides it without pressing Start.
close_help_window() {
  local help attempt
  help=$(wait_for_window "Instructions for Settings utility")
  # A loaded machine may swallow the first key press; try again.
  for attempt in 1 2 3; do
    xdotool windowactivate --sync "$help" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    wait_until 5 sh -c "! xdotool search --onlyvisible --name '^Instructions for Settings utility\$' >/dev/null" \
      && return 0
  done
  fail "the help window did not close"
}

# Prints the ids of the program's visible windows that the window manager
# does not manage, of a kind: "tooltip", or "menu" for the others.
unmanaged_windows() {
  local id kind
  for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
    [[ "$(xwininfo -id "$id" 2>/dev/null)" == *"Override Redirect State: yes"* ]] || continue
    kind=menu
    [[ "$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null)" == *_NET_WM_WINDOW_TYPE_TOOLTIP* ]] && kind=tooltip
    [ "$kind" = "$1" ] && echo "$id"
  done
  return 0
}

# Whether a menu of the program shows on screen.
menu_open() { [ -n "$(unmanaged_windows menu)" ]; }

# Opens a menu of the menu bar by its Alt key and waits until it shows.
open_menu() {
  xdotool key --clearmodifiers "alt+$1"
  wait_until 10 menu_open || fail "Alt+$1 opened no menu"
}

# Waits for the program to end and checks its exit status.
expect_exit() {
  local expected=$1 status=0
  wait_until 15 sh -c "! kill -0 $APP_PID" || fail "the program did not end"
  wait "$APP_PID" || status=$?
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}

# Where the pointer goes to point at a highlight of the board: its centre on
# screen, once BOARD_X and BOARD_Y are known.
highlight_centre() {
  local i x y w h
  for i in "${!HIGHLIGHT_NAMES[@]}"; do
    [ "${HIGHLIGHT_NAMES[$i]}" = "$1" ] || continue
    read -r x y w h <<<"${HIGHLIGHTS[$i]}"
    echo "$((BOARD_X + x + w / 2)) $((BOARD_Y + y + h / 2))"
    return 0
  done
  fail "no highlight named $1"
}

# Drawing options that blacken the highlights' spots in a picture of the
# board, scaled by the given factor.
highlight_mask() {
  local scale=${1:-1} rect x y w h
  for rect in "${HIGHLIGHTS[@]}"; do
    read -r x y w h <<<"$rect"
    echo "-draw"
    echo "rectangle $((scale * x)),$((scale * y)) $((scale * (x + w) - 1)),$((scale * (y + h) - 1))"
  done
}

# Finds the board photograph shown pixel for pixel (the highlights' spots
# left out) where the board centres itself in the window's outer size; sets
# BOARD_X and BOARD_Y to its top-left corner on screen. The window's client
# area holds the menu bar, as high as the layer's table says.
locate_board() {
  local window=$1 photo=$2 mask
  require_tools djpeg convert import compare
  mapfile -t mask < <(highlight_mask)
  djpeg -pnm "$photo" >"$E2E_ARTIFACTS/photo.ppm"
  convert "$E2E_ARTIFACTS/photo.ppm" -fill black "${mask[@]}" "$E2E_ARTIFACTS/photo-masked.ppm"
  local attempt
  for attempt in $(seq 1 100); do
    board_where_centred "$window" "${mask[@]}" && return 0
    sleep 0.2
  done
  return 1
}

board_where_centred() {
  local window=$1
  shift
  local win_x win_y win_w win_h
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "win_x=" $4} /Absolute upper-left Y/ {print "win_y=" $4}
    /Width:/ {print "win_w=" $2} /Height:/ {print "win_h=" $2}')"
  import -window root "$E2E_ARTIFACTS/screen.png"
  local left=$(((win_w + 2 * FRAME_BORDER - BOARD_WIDTH) / 2))
  local outer_h=$((win_h + FRAME_CAPTION + 2 * FRAME_BORDER))
  local top=$(((outer_h - BOARD_HEIGHT) / 2)) differing
  BOARD_X=$((win_x + left))
  BOARD_Y=$((win_y + MENU_BAR_HEIGHT + top))
  convert "$E2E_ARTIFACTS/screen.png" -crop "${BOARD_WIDTH}x$BOARD_HEIGHT+$BOARD_X+$BOARD_Y" +repage \
    "$E2E_ARTIFACTS/shown.ppm"
  convert "$E2E_ARTIFACTS/shown.ppm" -fill black "$@" "$E2E_ARTIFACTS/shown-masked.ppm"
  differing=$(compare -metric AE "$E2E_ARTIFACTS/shown-masked.ppm" "$E2E_ARTIFACTS/photo-masked.ppm" null: 2>&1 || true)
  [ "$differing" = "0" ]
}
