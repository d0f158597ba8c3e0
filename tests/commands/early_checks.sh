#!/usr/bin/env bash
# Runs ./run and ./test over a project that builds nothing, with a stand-in
# for the package installer: without a display, with a build directory this
# user cannot write, and as root in a tree an ordinary user owns.
#   early_checks.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
user=nobody
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
tree=$work/tree

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The commands with their scripts, a stand-in installer that says who runs
# it, and a project whose program and test record who runs them.
make_tree() {
  rm -rf "$tree"
  mkdir -p "$tree/scripts"
  cp "$source_dir"/{run,test,CMakePresets.json} "$tree/"
  cp "$source_dir/scripts/common.sh" "$tree/scripts/"
  printf '#!/bin/sh\necho "packages for $* checked as $(id -un)"\n' >"$tree/scripts/deps.sh"
  chmod 755 "$tree/scripts/deps.sh"
  cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(EarlyChecks NONE)
set(unused ${BOARDSETUP_SANITIZE} ${BOARDSETUP_WERROR} ${BOARDSETUP_TESTS} ${BOARDSETUP_BENCH})
file(WRITE ${CMAKE_BINARY_DIR}/src/app/Settings "#!/bin/sh\necho \"Settings runs as $(id -un)\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/src/app/Settings PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
add_custom_target(Settings)
enable_testing()
add_test(NAME who COMMAND sh -c "id -un >${CMAKE_BINARY_DIR}/tested-by")
CMAKE
}

# Runs a command of the tree with the given environment settings, its output
# in $output and its exit status in $status.
run_in_tree() {
  set +e
  output=$(cd "$tree" && env "$@" 2>&1)
  status=$?
  set -e
}

expect_failure_saying() {
  local case=$1
  shift
  [ "$status" -eq 1 ] || fail "$case: exit status $status, output: $output"
  [ "$output" = "$(printf '%s\n' "$@")" ] || fail "$case: said
$output
instead of
$(printf '%s\n' "$@")"
}

check_no_display() {
  make_tree
  run_in_tree -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./run
  expect_failure_saying "no display" \
    "No display found: ./run opens a window, so start it from a terminal in a desktop session."
  [ ! -e "$tree/build" ] || fail "no display: ./run went on to build"
}

# Each row: the command, its build directory, what is left there, and the
# two lines said.
check_unwritable_build_dir() {
  local command dir left said fix
  while IFS='|' read -r command dir left said fix; do
    make_tree
    mkdir -p "$tree/build/dev" "$tree/build/release"
    chown -R "$user:" "$tree/build"
    case $left in
      "root's cache") touch "$tree/$dir/CMakeCache.txt" ;;
      "root's folder") chown root: "$tree/$dir" ;;
      "a read-only folder") chmod a-w "$tree/$dir" ;;
      "no build/ in root's tree") rm -rf "$tree/build" ;;
    esac
    run_in_tree DISPLAY=:0 runuser -u "$user" -- "$command"
    expect_failure_saying "$command, $left" "$command cannot write to $dir: $said" "Fix it with: $fix"
  done <<EOF
./test|build/dev|root's cache|build/dev/CMakeCache.txt belongs to root.|sudo chown -R $user: $tree/build
./run|build/release|root's cache|build/release/CMakeCache.txt belongs to root.|sudo chown -R $user: $tree/build
./test|build/dev|root's folder|build/dev belongs to root.|sudo chown -R $user: $tree/build
./test|build/dev|a read-only folder|build/dev is read-only.|chmod -R u+w $tree/build
./test|build/dev|no build/ in root's tree|$tree belongs to root.|sudo chown -R $user: $tree
EOF
}

# Root installs the packages, then the owner of the tree goes on, and no file
# of root's is left behind.
run_as_root_in_users_tree() {
  local command=$1
  make_tree
  chown -R "$user:" "$tree"
  run_in_tree SUDO_USER="$user" DISPLAY=:0 "$command"
  [ "$status" -eq 0 ] || fail "$command through sudo: exit status $status, output: $output"
  grep -qx "packages for ${command#./} checked as root" <<<"$output" || fail "$command: root installed nothing"
  grep -qx "Packages checked as root; going on as $user, who owns this folder." <<<"$output" ||
    fail "$command through sudo: no hand-over in $output"
  [ -z "$(find "$tree" -user root)" ] || fail "$command through sudo left root's files: $(find "$tree" -user root)"
}

check_root_in_users_tree() {
  run_as_root_in_users_tree ./test
  [ "$(cat "$tree/build/dev/tested-by")" = "$user" ] ||
    fail "./test through sudo: the tests ran as $(cat "$tree/build/dev/tested-by")"
  run_as_root_in_users_tree ./run
  grep -qx "Settings runs as $user" <<<"$output" || fail "./run through sudo: $output"
}

check_no_display
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the cases of another user's files are left out"
  exit 77
fi
check_unwritable_build_dir
check_root_in_users_tree
echo "early checks: passed"
