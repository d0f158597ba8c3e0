#!/usr/bin/env bash
# Configures and builds the program as ./run does, in a folder of its own
# that later runs build on, and checks what that build read against the run
# list alone: ./run installs nothing else.
#   check_run_build.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

source_dir=$(realpath "$1") build_dir=$2 here=$(dirname "$(realpath "$0")")
# Only the folder differs from ./run's build.
source "$source_dir/scripts/common.sh"
configure=(--preset "$RUN_PRESET" "${RUN_CONFIGURE_ARGS[@]}")
target=$RUN_TARGET

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cd "$source_dir"
mkdir -p "$build_dir"
log=$build_dir/check.log
cmake "${configure[@]}" -B "$build_dir" >"$log" 2>&1 || { cat "$log" >&2; fail "configuring as ./run does failed"; }
cmake --build "$build_dir" --target "$target" >>"$log" 2>&1 || { cat "$log" >&2; fail "building as ./run does failed"; }
bash "$here/check_packages.sh" "$source_dir" "$build_dir" --target "$target" run
