#!/usr/bin/env bash
# Installs the build into a temporary prefix, first the default components and
# then the simulator as well, and checks what lands where.
#   install_layout.sh CMAKE BUILD_DIR BINDIR DATADIR SIMULATOR_LIBDIR SOURCE_ICON
set -euo pipefail

cmake=$1 build=$(realpath "$2") bindir=$3 datadir=$4 simulator_libdir=$5 source_icon=$6
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

desktop=$prefix/$datadir/applications/board-setup.desktop
icon=$prefix/$datadir/icons/hicolor/32x32/apps/board-setup.png
simulator=$prefix/$simulator_libdir/libKPXWDM.so

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

run_paths() {
  readelf -d "$1" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p' | tr ':' '\n'
}

check_programs() {
  local program path
  for program in Settings ExampleHost; do
    [ -x "$prefix/$bindir/$program" ] || fail "$bindir/$program missing or not executable"
    while read -r path; do
      case "$path" in
        "$build" | "$build"/*) fail "$program searches the build tree: $path" ;;
      esac
    done < <(run_paths "$prefix/$bindir/$program")
  done
  [ -z "$(run_paths "$prefix/$bindir/Settings")" ] || fail "Settings carries a run path"
}

check_desktop_entry() {
  [ -f "$desktop" ] || fail "desktop entry missing"
  grep -qx 'Exec=Settings' "$desktop" || fail "desktop entry does not start Settings"
  grep -qx 'Icon=board-setup' "$desktop" || fail "desktop entry names another icon"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop entry does not validate"
  else
    echo "desktop-file-validate not installed: desktop entry not validated"
  fi
}

# A 32 x 32 PNG showing the pixels of the program's own icon.
check_icon() {
  [ -f "$icon" ] || fail "icon missing"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "icon is not a PNG"
  [ "$(od -An -j16 -N8 -tu1 "$icon" | tr -s ' ')" = " 0 0 0 32 0 0 0 32" ] || fail "icon is not 32 x 32"
  cmp -s <(convert "$source_icon" -depth 8 rgba:-) <(convert "$icon" -depth 8 rgba:-) || fail "icon differs from $source_icon"
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
check_programs
check_desktop_entry
check_icon
[ ! -e "$simulator" ] || fail "simulator installed without asking for its component"

"$cmake" --install "$build" --prefix "$prefix" --component simulator >/dev/null
[ -f "$simulator" ] || fail "simulator component did not install $simulator_libdir/libKPXWDM.so"
example_paths=$(run_paths "$prefix/$bindir/ExampleHost")
[ -f "${example_paths//\$ORIGIN/$prefix/$bindir}/libKPXWDM.so" ] ||
  fail "ExampleHost's run path ($example_paths) misses the installed simulator"
bash "$(dirname "$0")/check_run_paths.sh" "$prefix" >/dev/null || fail "unsafe run path in the installed files"
echo "install layout OK"
