# Shared helpers of the end-to-end tests: a private X server with a window
# manager, the program under test, and waits with a bound instead of sleeps.
set -euo pipefail

E2E_PIDS=()
E2E_ARTIFACTS="${E2E_ARTIFACTS:-$(mktemp -d)}"

e2e_cleanup() {
  local pid
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[$i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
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

# Starts Xvfb (1280 × 800 unless given) on a free display and openbox on it.
start_desktop() {
  local size=${1:-1280x800x24}
  local display
  for display in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
  done
  Xvfb ":$display" -screen 0 "$size" -nolisten tcp >"$E2E_ARTIFACTS/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  export DISPLAY=":$display"
  wait_until 10 xdpyinfo || fail "Xvfb did not start"
  openbox --sm-disable >"$E2E_ARTIFACTS/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || fail "openbox did not start"
  export QT_QPA_PLATFORM=xcb
}

# Starts a program; its process id is in APP_PID.
start_app() {
  "$@" >"$E2E_ARTIFACTS/app.log" 2>&1 &
  APP_PID=$!
  E2E_PIDS+=("$APP_PID")
}

# Prints the id of the visible window with exactly this title.
window_named() {
  xdotool search --onlyvisible --name "^$1\$" | head -n 1
}

wait_for_window() {
  wait_until "${2:-15}" window_named "$1" || fail "no window titled '$1'"
  window_named "$1"
}

# Waits for the program to end and checks its exit status.
expect_exit() {
  local expected=$1 status=0
  wait_until 15 sh -c "! kill -0 $APP_PID" || fail "the program did not end"
  wait "$APP_PID" || status=$?
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}
