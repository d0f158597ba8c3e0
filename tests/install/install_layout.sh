#!/usr/bin/env bash
# Installs the build into a temporary prefix, first the default components and
# then the simulator with the example host as well, and checks what lands where.
#   install_layout.sh CMAKE BUILD_DIR BINDIR DATADIR SIMULATOR_LIBDIR SOURCE_ICON
set -euo pipefail
source "$(dirname "$0")/../support/tools.sh"
require_tools readelf desktop-file-validate convert

cmake=$1 build=$(realpath "$2") bindir=$3 datadir=$4 simulator_libdir=$5 source_icon=$6
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

program=board-setup
example_host=board-setup-example-host
converter=board-setup-convert
icon=$prefix/$datadir/icons/hicolor/32x32/apps/$program.png
simulator=$prefix/$simulator_libdir/libKPXWDM.so

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

run_paths() {
  readelf -d "$1" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p' | tr ':' '\n'
}

check_installed_program() {
  local name=$1 path
  [ -x "$prefix/$bindir/$name" ] || fail "$bindir/$name missing or not executable"
  while read -r path; do
    case "$path" in
      "$build" | "$build"/*) fail "$name searches the build tree: $path" ;;
    esac
  done < <(run_paths "$prefix/$bindir/$name")
}

check_program() {
  check_installed_program "$program"
  [ -z "$(run_paths "$prefix/$bindir/$program")" ] || fail "$program carries a run path"
  [ ! -e "$prefix/$bindir/Settings" ] || fail "installed under its build name as well"
}

check_desktop_entry() {
  local entries=("$prefix/$datadir"/applications/*.desktop)
  [ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || fail "not one desktop entry: ${entries[*]}"
  desktop=${entries[0]}
  grep -qx "Exec=$program" "$desktop" || fail "desktop entry does not start $program"
  grep -qx "Icon=$program" "$desktop" || fail "desktop entry names another icon"
  desktop-file-validate "$desktop" || fail "desktop entry does not validate"
}

# A 32 x 32 PNG showing the pixels of the program's own icon.
check_icon() {
  [ -f "$icon" ] || fail "icon missing"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "icon is not a PNG"
  [ "$(od -An -j16 -N8 -tu1 "$icon" | tr -s ' ')" = " 0 0 0 32 0 0 0 32" ] || fail "icon is not 32 x 32"
  cmp -s <(convert "$source_icon" -depth 8 rgba:-) <(convert "$icon" -depth 8 rgba:-) || fail "icon differs from $source_icon"
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
check_program
check_desktop_entry
check_icon
[ ! -e "$simulator" ] || fail "simulator installed without asking for its component"
[ ! -e "$prefix/$bindir/$example_host" ] || fail "example host installed without the simulator"
[ ! -e "$prefix/$bindir/$converter" ] || fail "converter installed without the development component"

"$cmake" --install "$build" --prefix "$prefix" --component development >/dev/null
check_installed_program "$converter"
"$prefix/$bindir/$converter" --help >/dev/null || fail "the installed converter does not start"
[ -f "$prefix/$datadir/man/man1/$converter.1.gz" ] || fail "the converter's manual page is missing"

"$cmake" --install "$build" --prefix "$prefix" --component simulator >/dev/null
[ -f "$simulator" ] || fail "simulator component did not install $simulator_libdir/libKPXWDM.so"
check_installed_program "$example_host"
example_paths=$(run_paths "$prefix/$bindir/$example_host")
[ -f "${example_paths//\$ORIGIN/$prefix/$bindir}/libKPXWDM.so" ] ||
  fail "the example host's run path ($example_paths) misses the installed simulator"
bash "$(dirname "$0")/check_run_paths.sh" "$prefix" >/dev/null || fail "unsafe run path in the installed files"
echo "install layout OK"
