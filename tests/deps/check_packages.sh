#!/usr/bin/env bash
# Checks that every system file the build read (headers, CMake package files,
# libraries on the link lines) belongs to a Debian package that the named
# lists of the project's scripts install, or that one of those packages
# depends on; a stock Debian has nothing else. With --target, only that
# target's link lines count: the build made no other.
#   check_packages.sh SOURCE_DIR BUILD_DIR [--target TARGET] LIST...
set -euo pipefail
source "$(dirname "$0")/../support/tools.sh"
require_tools ninja g++ dpkg-query apt-cache

source_dir=$(realpath "$1") build_dir=$(realpath "$2")
shift 2
targets=()
if [ "${1:-}" = --target ]; then
  targets=("$2")
  shift 2
fi

headers() {
  ninja -C "$build_dir" -t deps | sed -n 's/^    \(\/.*\)/\1/p'
}

cmake_inputs() {
  ninja -C "$build_dir" -t query build.ninja | sed -n 's/^    | \(\/.*\)/\1/p'
}

# Absolute library paths and -l names on the link lines, as the linker finds them.
link_inputs() {
  local word
  ninja -C "$build_dir" -t commands "${targets[@]}" | tr ' ' '\n' | while read -r word; do
    case $word in
      /*.so | /*.so.* | /*.a) echo "$word" ;;
      -l*) realpath -q "$(g++ -print-file-name="lib${word#-l}.so")" || true ;;
    esac
  done
}

system_files() {
  { headers; cmake_inputs; link_inputs; } | sort -u | while read -r file; do
    case $file in
      "$source_dir"/* | "$build_dir"/*) ;;
      *) echo "$file" ;;
    esac
  done
}

# Prints "file package" for each file that a package ships. dpkg records a
# file under the path its package shipped, which on a merged /usr system may
# differ from the one the build used, so each file is looked up under its
# other names too.
owners() {
  local names=$work/names file real
  while read -r file; do
    real=$(realpath -q "$file" || echo "$file")
    printf '%s %s\n' "$file" "$file" "$file" "$real" "$file" "${file#/usr}" "$file" "${real#/usr}"
  done >"$names"
  cut -d' ' -f2 "$names" | sort -u >"$work/paths"
  grep -H -x -F -f "$work/paths" /var/lib/dpkg/info/*.list |
    sed 's|^/var/lib/dpkg/info/\([^:]*\)\(:[^.]*\)\{0,1\}\.list:|\1 |' >"$work/shipped"
  awk 'NR == FNR { package[$2] = $1; next } ($2 in package) && !($1 in seen) { seen[$1]; print $1, package[$2] }' \
    "$work/shipped" "$names"
}

allowed_packages() {
  local listed
  mapfile -t listed < <("$source_dir/scripts/deps.sh" --print "$@")
  {
    printf '%s\n' "${listed[@]}"
    apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
      --no-breaks --no-replaces --no-enhances "${listed[@]}" |
      sed -n 's/^ *\(Pre\)\{0,1\}Depends: \([^<][^ ]*\)$/\2/p; s/^\([a-z0-9][^ ]*\)$/\1/p'
    dpkg-query -W -f='${Package} ${Essential} ${Priority}\n' | awk '$2 == "yes" || $3 == "required" {print $1}'
  } | sed 's/:.*//' | sort -u
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

system_files >"$work/files"
[ -s "$work/files" ] || { echo "FAIL: no file found in the build's records" >&2; exit 1; }
owners <"$work/files" >"$work/owned"
allowed_packages "$@" >"$work/allowed"

status=0
while read -r file; do
  echo "FAIL: $file belongs to no Debian package" >&2
  status=1
done < <(cut -d' ' -f1 "$work/owned" | sort | comm -23 <(sort "$work/files") -)
while read -r file package; do
  echo "FAIL: $file belongs to $package, which no list ($*) of scripts/deps.sh brings" >&2
  status=1
done < <(sort -k2 "$work/owned" | join -1 2 -v 1 -o 1.1,1.2 - "$work/allowed")
[ "$status" -eq 0 ] && echo "$(wc -l <"$work/files") system files, all from packages the scripts install"
exit "$status"
