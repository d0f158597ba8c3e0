# What ./run and ./test share: the checks made before any work, the hand-over
# from root to the user who started sudo, and the announcement of each long
# step. Sourced at the top of the tree.

# How ./run builds the program; the run list's dependency check builds it the
# same way.
RUN_PRESET=release
RUN_CONFIGURE_ARGS=(-DBOARDSETUP_TESTS=OFF)
RUN_TARGET=Settings

# Root installs the packages; a tree that belongs to an ordinary user (the one
# who called sudo, mostly) is built by that user, so that it never holds files
# only root can change. Prints that user.
owner_to_build_as() {
  local uid
  uid=$(stat -c %u .)
  [ "$(id -u)" -eq 0 ] && [ "$uid" -ne 0 ] && id -un "$uid" 2>/dev/null
}

# Runs the command again as the given user, in that user's session where sudo
# kept it.
continue_as() {
  local user=$1 runtime
  shift
  runtime=/run/user/$(id -u "$user")
  if [ -d "$runtime" ]; then
    export XDG_RUNTIME_DIR=$runtime
  else
    unset XDG_RUNTIME_DIR
  fi
  echo "Packages checked as root; going on as $user, who owns this folder."
  exec runuser -u "$user" -- "$@"
}

# Stops with the owner and the one command that helps when this user cannot
# write the build directory: a run as root leaves files that later runs
# cannot replace, and CMake's own messages do not say why.
check_build_dir_writable() {
  local dir=$1 command=$2 blocked owner fix
  blocked=$(first_unwritable "$dir")
  [ -z "$blocked" ] && return 0
  owner=$(stat -c %U "$blocked")
  fix=$(realpath "$(folder_to_fix "$dir" "$blocked")")
  if [ "$owner" = "$(id -un)" ]; then
    echo "$command cannot write to $dir: $blocked is read-only." >&2
    echo "Fix it with: chmod -R u+w $fix" >&2
  else
    echo "$command cannot write to $dir: $blocked belongs to $owner." >&2
    echo "Fix it with: sudo chown -R $(id -un): $fix" >&2
  fi
  exit 1
}

# The first path in the build directory that this user cannot write, or the
# nearest existing folder above it when it does not exist yet.
first_unwritable() {
  local dir=$1
  if [ -e "$dir" ]; then
    find "$dir" ! -writable -print -quit 2>/dev/null
    return
  fi
  until [ -e "$dir" ]; do dir=$(dirname "$dir"); done
  [ "$dir" != . ] || dir=$PWD
  [ -w "$dir" ] || echo "$dir"
}

# The whole of build/ when the blocked path lies in it, else the blocked folder.
folder_to_fix() {
  local dir=$1 blocked=$2 top=${1%%/*}
  case $blocked in
    "$top" | "$top"/*) echo "$top" ;;
    *) echo "$blocked" ;;
  esac
}

# Configures a preset, its output kept for when it fails.
configure() {
  local preset=$1 dir=$2 log
  shift 2
  echo "Configuring the build in $dir…"
  log=$(mktemp)
  if ! cmake --preset "$preset" "$@" >"$log"; then
    cat "$log"
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

# Builds a preset's targets, after saying what and how many steps.
build() {
  local preset=$1 what=$2 steps
  shift 2
  steps=$(cmake --build --preset "$preset" "$@" -- -n 2>/dev/null | grep -c '^\[' || true)
  if [ "$steps" -eq 0 ]; then
    echo "Building $what: up to date."
    return
  fi
  echo "Building $what ($steps steps)…"
  cmake --build --preset "$preset" "$@"
}
