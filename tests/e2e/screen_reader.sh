#!/usr/bin/env bash
# What a screen reader hears, on the desktop's accessibility bus, while the
# keyboard alone works the program: its name, the first popup's explanation
# when Start opens it, Escape closing it, Tab reaching each highlight by its
# name, and Enter opening a highlight's popup. Prints what it heard.
source "$(dirname "$0")/lib.sh"
settings=$1
reader="$(dirname "$0")/screen_reader.py"
heard_log="$E2E_ARTIFACTS/heard.log"

CONNECTORS="The connectors consist of a female DB25, a screw terminal, and two post pairs."
FACTORY="These jumpers are for factory use only."

# Lines heard after the mark that mark_heard set contain $1.
mark_heard() { mark=$(wc -l <"$heard_log"); }
heard() { tail -n +"$((mark + 1))" "$heard_log" | grep -qF -- "$1"; }
expect_heard() { wait_until 15 heard "$1" || fail "$2: a reader did not hear '$1'"; }
# Presses the keys once the program has handled what came before, and
# marks what is heard from then on.
press() {
  program_caught_up "$MAIN_WINDOW"
  mark_heard
  xdotool key --clearmodifiers "$@"
}

start_desktop
start_accessibility_bus
/usr/bin/python3 "$reader" listen "Board Setup" >"$heard_log" 2>"$E2E_ARTIFACTS/reader.err" &
reader_pid=$!
E2E_PIDS+=("$reader_pid")
wait_until 15 grep -qx listening "$heard_log" || fail "the screen reader did not start"
mark=1

start_app "$settings"
MAIN_WINDOW=$(wait_for_window "Setup")
wait_until 20 sh -c "/usr/bin/python3 '$reader' apps | grep -qx 'Board Setup'" \
  || fail "the program is not announced as Board Setup"

help=$(wait_for_window "Instructions for Settings utility")
xdotool windowactivate --sync "$help"
expect_heard "focus: Start | push button" "the help window"
press space
expect_hidden "Instructions for Settings utility" "Space on Start"
expect_heard "window: Connectors | $CONNECTORS" "Start opens the first popup"
expect_heard "focus: $CONNECTORS" "Start opens the first popup"

press Escape
expect_hidden "Connectors" "Escape"
expect_heard "window: Setup" "Escape gives the main window the focus back"

for name in "Connectors, 1 of 2" "Connectors, 2 of 2" "Factory Use"; do
  press Tab
  expect_heard "focus: $name | push button" "Tab"
done
press shift+Tab
expect_heard "focus: Connectors, 2 of 2 | push button" "Shift+Tab"

press Return
expect_shown "Connectors" "Enter on a highlight"
expect_heard "window: Connectors | $CONNECTORS" "Enter on a highlight"
press Escape
expect_hidden "Connectors" "Escape on a pinned popup"
expect_heard "focus: Connectors, 2 of 2 | push button" "Escape returns the focus to the highlight"

echo "A screen reader heard:"
tail -n +2 "$heard_log"
kill "$APP_PID" "$reader_pid"
wait "$APP_PID" "$reader_pid" 2>/dev/null || true
stop_session_bus
echo "screen_reader: passed"
