#!/usr/bin/env bash
# The help window opens by itself; Enter starts, opening the first
# highlight's popup pinned; the Help menu shows the technical support,
# which Esc hides again; File, Exit ends the program. Nothing of that walk
# reaches the program's standard error.
source "$(dirname "$0")/lib.sh"
program=$1

# A desktop session has a runtime directory; without one Qt says so.
export XDG_RUNTIME_DIR="$E2E_ARTIFACTS/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# A sanitizer build lists the system libraries' leaks it let pass; that list
# is the build's, not the program's.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
start_main_window sh -c 'exec "$0" 2>"$1"' "$program" "$E2E_ARTIFACTS/stderr.log"
window=$MAIN_WINDOW
help=$(wait_for_window "Instructions for Settings utility")
read -r width height < <(xwininfo -id "$help" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
[ "$width" -eq 488 ] && [ "$height" -eq 221 ] || fail "help window client area $width x $height, expected 488 x 221"

xdotool windowactivate --sync "$help"
xdotool key --clearmodifiers Return
wait_until 10 sh -c "! xdotool search --onlyvisible --name '^Instructions for Settings utility\$' >/dev/null" \
  || fail "Enter did not hide the help window"
wait_for_window "Connectors" >/dev/null
point_at "640 400"
expect_stays "Connectors" "the first highlight's popup, pointer over the board"
point_at "1279 799"
expect_stays "Connectors" "the first highlight's popup, pointer away"

xdotool windowactivate --sync "$window"
open_menu h
xdotool key --clearmodifiers t
tech=$(wait_for_window "Technical Support")
xdotool windowactivate --sync "$tech"
xdotool key --clearmodifiers Escape
wait_until 10 sh -c "! xdotool search --onlyvisible --name '^Technical Support\$' >/dev/null" \
  || fail "Esc did not hide the technical support window"

# The header: dark text across the top of the main window.
import -window "$window" "$E2E_ARTIFACTS/main.png"
dark=$(convert "$E2E_ARTIFACTS/main.png" -crop 1280x40+0+22 +repage -threshold 50% -negate -format "%[fx:mean]" info:)
awk -v d="$dark" 'BEGIN { exit !(d > 0.02) }' || fail "no header text at the top of the main window"

xdotool windowactivate --sync "$window"
open_menu f
xdotool key --clearmodifiers e
expect_exit 0
[ ! -s "$E2E_ARTIFACTS/stderr.log" ] || fail "the program wrote to its standard error: $(head -c 2000 "$E2E_ARTIFACTS/stderr.log")"
echo "help window: passed"
