#!/usr/bin/env bash
# The definition converter: what it prints, how it fails, and its exit status.
#   convert.sh CONVERTER DEFINITION
set -euo pipefail
convert=$1 definition=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the converter, its output in $out, its errors in $err, its exit
# status in $status.
run() {
  set +e
  "$convert" "$@" >"$work/out" 2>"$work/err"
  status=$?
  set -e
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

expect() {
  local case=$1 want_status=$2 want_out=$3 want_err=$4
  [ "$status" -eq "$want_status" ] || fail "$case: exit status $status instead of $want_status; said: $err"
  [ "$out" = "$want_out" ] || fail "$case: printed
$out
instead of
$want_out"
  [ "$err" = "$want_err" ] || fail "$case: said
$err
instead of
$want_err"
}

check_conversion() {
  run "$definition"
  [ "$status" -eq 0 ] && [ -z "$err" ] || fail "converting $definition: status $status, said: $err"
  [ "$(head -n 1 "$work/out")" = "object MainForm: TMainForm" ] || fail "converting $definition printed $(head -c 200 "$work/out")"
  [ "$(tail -n 1 "$work/out")" = "end" ] || fail "the conversion does not end with the form's end"
  ! grep -q $'\r' "$work/out" || fail "the conversion has CR line ends"
  cp "$work/out" "$work/once.dfm"
  run "$work/once.dfm"
  [ "$status" -eq 0 ] || fail "converting the output again: status $status, said: $err"
  cmp -s "$work/out" "$work/once.dfm" || fail "converting the output again changed it: $(diff "$work/once.dfm" "$work/out" | head)"
  cp "$work/once.dfm" "$work/-dash.dfm"
  run -- "$work/-dash.dfm"
  cmp -s "$work/out" "$work/once.dfm" || fail "a file after -- was not converted: $err"
}

check_read_errors() {
  printf 'object Form1: TForm1\n  Left = 8\n  Caption = %s\nend\n' "'Setup" >"$work/bad.dfm"
  run "$work/bad.dfm"
  expect "syntax error" 1 "" "$work/bad.dfm: Line 3: Form1.Caption: Unterminated string"
  run "$work/missing.dfm"
  expect "missing file" 1 "" "$work/missing.dfm: Cannot open: No such file or directory"
  run "$work"
  expect "directory" 1 "" "$work: Cannot read a directory"
  printf 'TPF0\x07' >"$work/binary.dfm"
  run "$work/binary.dfm"
  [ "$status" -eq 1 ] && [ -z "$out" ] || fail "truncated binary definition: status $status, printed $out"
  [[ $err == "$work/binary.dfm: Offset "* ]] || fail "truncated binary definition said: $err"
  if [ -w /dev/full ]; then
    set +e
    "$convert" "$definition" >/dev/full 2>"$work/err"
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "a full output device: status $status"
    [ "$(cat "$work/err")" = "board-setup-convert: Cannot write the output" ] || fail "a full output device said: $(cat "$work/err")"
  fi
}

check_usage() {
  local usage
  run --help
  [ "$status" -eq 0 ] && [ -z "$err" ] || fail "--help: status $status, said: $err"
  [[ $out == "Usage: board-setup-convert [--] FILE"* ]] || fail "--help printed: $out"
  usage=$out
  local args
  for args in "" "-x" "--help $definition" "$definition $definition" "--" "-- $definition $definition"; do
    # Split: each row is the words of one command line.
    run $args
    expect "arguments '$args'" 2 "" "$usage"
  done
}

check_conversion
check_read_errors
check_usage
echo "convert command OK"
