#!/usr/bin/env bash
# Makes the Debian packages from a release build, checks them with lintian and
# the AppStream validator, extracts them and starts the extracted program.
#   package.sh CMAKE CPACK SOURCE_DIR BUILD_DIR BUILD_TYPE
# A build of another type gets a release build of the packaged targets beside
# it, in BUILD_DIR/package-release, kept so that later runs only rebuild what
# changed.
source "$(dirname "$0")/../e2e/lib.sh"
cmake=$1 cpack=$2 source=$3 build=$4 type=$5

app_id=org.example.BoardSetup
program=board-setup

check_tools() {
  local tool
  for tool in dpkg-shlibdeps file lintian appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null || fail "$tool is missing: scripts/deps.sh test installs it"
  done
}

release_build() {
  if [ "$type" = Release ]; then
    release=$build
  else
    release=$build/package-release
    "$cmake" -S "$source" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBOARDSETUP_TESTS=OFF -DBOARDSETUP_BENCH=OFF \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >"$E2E_ARTIFACTS/configure.log"
  fi
  "$cmake" --build "$release" --target Settings ExampleHost KPXWDMSim >"$E2E_ARTIFACTS/build.log" ||
    fail "release build failed, see $E2E_ARTIFACTS/build.log"
}

make_packages() {
  debs=$E2E_ARTIFACTS/debs
  "$cpack" -G DEB --config "$release/CPackConfig.cmake" -B "$debs" >"$E2E_ARTIFACTS/cpack.log" ||
    fail "cpack failed, see $E2E_ARTIFACTS/cpack.log"
  program_deb=$(echo "$debs"/${program}_*.deb)
  simulator_deb=$(echo "$debs"/${program}-simulator_*.deb)
  [ -f "$program_deb" ] && [ -f "$simulator_deb" ] || fail "cpack made $(ls "$debs")"
}

check_lintian() {
  lintian --fail-on error --tag-display-limit 0 "$program_deb" "$simulator_deb" >"$E2E_ARTIFACTS/lintian.log" 2>&1 ||
    { cat "$E2E_ARTIFACTS/lintian.log" >&2; fail "lintian reports errors"; }
  cat "$E2E_ARTIFACTS/lintian.log"
}

# What each package holds, and the libraries dpkg-shlibdeps found.
check_contents() {
  local deb=$1 expected=$2 dir
  dir=$E2E_ARTIFACTS/$(basename "$deb" .deb)
  dpkg-deb -x "$deb" "$dir"
  diff <(cd "$dir" && find . ! -type d | sort) <(sort <<<"$expected") ||
    fail "$(basename "$deb") holds other files than expected"
  dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "$(basename "$deb") has no computed dependencies"
  dpkg-deb -x "$deb" "$E2E_ARTIFACTS/root"
}

check_layout() {
  check_contents "$program_deb" "./usr/bin/$program
./usr/share/applications/$app_id.desktop
./usr/share/doc/$program/changelog.gz
./usr/share/doc/$program/copyright
./usr/share/icons/hicolor/128x128/apps/$program.png
./usr/share/icons/hicolor/256x256/apps/$program.png
./usr/share/icons/hicolor/32x32/apps/$program.png
./usr/share/icons/hicolor/64x64/apps/$program.png
./usr/share/icons/hicolor/scalable/apps/$program.svg
./usr/share/man/man1/$program.1.gz
./usr/share/metainfo/$app_id.metainfo.xml"
  dpkg-deb -f "$program_deb" Depends | grep -q 'libqt6widgets6' || fail "the program does not depend on Qt Widgets"
  check_contents "$simulator_deb" "./usr/bin/$program-example-host
./usr/lib/boardsetup/simulator/libKPXWDM.so
./usr/share/doc/$program-simulator/changelog.gz
./usr/share/doc/$program-simulator/copyright
./usr/share/man/man1/$program-example-host.1.gz"
}

check_metadata() {
  local root=$E2E_ARTIFACTS/root
  appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the AppStream metainfo does not validate"
  desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "the desktop entry does not validate"
  grep -qx "Exec=$program" "$root/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not start $program"
}

# A desktop ties the window to the entry by its class.
check_start() {
  local window class
  start_desktop
  start_app "$E2E_ARTIFACTS/root/usr/bin/$program"
  window=$(wait_for_window "Setup")
  class=$(sed -n 's/^StartupWMClass=//p' "$E2E_ARTIFACTS/root/usr/share/applications/$app_id.desktop")
  xprop -id "$window" WM_CLASS | grep -q "\"$class\"" ||
    fail "window class $(xprop -id "$window" WM_CLASS), the desktop entry expects $class"
}

check_tools
release_build
make_packages
check_lintian
check_layout
check_metadata
check_start
echo "package: passed"
