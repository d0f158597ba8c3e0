#!/usr/bin/env bash
# Configures the build again, as every ./test does, and expects nothing to
# rebuild: a configure step that rewrites an input of the build, or a test
# that writes into what the build made, would make every later run relink.
# The package test's release build beside it is held to the same.
#   no_rebuild.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1 build=$2

status=0
for dir in "$build" "$build/package-release"; do
  [ -f "$dir/CMakeCache.txt" ] || continue
  "$cmake" "$dir" >/dev/null
  work=$("$cmake" --build "$dir" -- -n | grep '^\[' || true)
  if [ -n "$work" ]; then
    echo "FAIL: nothing changed, yet $dir would redo:" >&2
    echo "$work" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "nothing to rebuild"
exit "$status"
