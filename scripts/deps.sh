#!/usr/bin/env bash
# Installs the Debian packages that a task needs, with apt-get as root, or
# prints the command to run otherwise.
#
#   scripts/deps.sh LIST...          install what is missing
#   scripts/deps.sh --print LIST...  print the packages, one a line
#
# Lists: run (build and start the program), test (build and run every test,
# the Debian packages' test included), bench (benchmarks), fuzz (libFuzzer
# targets).
set -euo pipefail

list_packages() {
  case $1 in
    run) echo cmake ninja-build g++ qt6-base-dev libjpeg62-turbo-dev libfontconfig-dev ;;
    test)
      list_packages run
      echo libgtest-dev libgmock-dev clang-format libjpeg-turbo-progs \
        xvfb openbox xdotool x11-utils libxcb1-dev imagemagick desktop-file-utils \
        dpkg-dev file lintian appstream \
        weston xwayland qt6-wayland mutter dbus-daemon \
        qt6ct qt6-gtk-platformtheme gnome-themes-extra \
        at-spi2-core python3-pyatspi
      ;;
    bench)
      list_packages run
      echo libbenchmark-dev xvfb openbox xdotool x11-utils
      ;;
    fuzz) list_packages run; echo clang libclang-rt-dev ;;
    *)
      echo "scripts/deps.sh: unknown list '$1' (run, test, bench, fuzz)" >&2
      return 2
      ;;
  esac
}

print_only=
if [ "${1:-}" = --print ]; then
  print_only=1
  shift
fi
[ $# -gt 0 ] || { echo "usage: scripts/deps.sh [--print] LIST..." >&2; exit 2; }

packages=()
for list in "$@"; do
  listed=$(list_packages "$list") || exit 2
  read -r -a words <<<"${listed//$'\n'/ }"
  packages+=("${words[@]}")
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

if [ -n "$print_only" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get update && sudo ${install[*]}" >&2
  exit 1
fi
echo "Installing ${#missing[@]} Debian packages with apt-get: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
"${install[@]}"
