# Shared helpers of the end-to-end tests: a private X server with a window
# manager, the program under test, and waits with a bound instead of sleeps.
set -euo pipefail

E2E_PIDS=()
if [ -z "${E2E_ARTIFACTS:-}" ]; then
  E2E_ARTIFACTS=$(mktemp -d)
  E2E_OWN_ARTIFACTS=1
fi

# Stops what the test started; a failed test keeps its logs and screenshots.
e2e_cleanup() {
  local status=$? pid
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
  local display_file="$E2E_ARTIFACTS/display"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$display_file" >"$E2E_ARTIFACTS/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 10 test -s "$display_file" || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$display_file")"
  wait_until 10 xdpyinfo || fail "Xvfb does not answer"
  start_window_manager || start_window_manager || fail "openbox did not start"
  export QT_QPA_PLATFORM=xcb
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

# Prints the id of the visible window with exactly this title.
window_named() {
  xdotool search --onlyvisible --name "^$1\$" | head -n 1
}

wait_for_window() {
  wait_until "${2:-30}" window_named "$1" || fail "no window titled '$1'"
  window_named "$1"
}

# Waits for the program to end and checks its exit status.
expect_exit() {
  local expected=$1 status=0
  wait_until 15 sh -c "! kill -0 $APP_PID" || fail "the program did not end"
  wait "$APP_PID" || status=$?
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}
