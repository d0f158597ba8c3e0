#!/usr/bin/env bash
# Makes the Debian packages from a release build, checks them with lintian and
# the AppStream validator, extracts them and starts the extracted program.
#   package.sh build|check CMAKE CPACK SOURCE_DIR BUILD_DIR BUILD_TYPE
# "build" makes the release build, "check" the rest, as two tests so that a
# run shows which one takes its time. A build of another type gets a release
# build of the packaged targets beside it, in BUILD_DIR/package-release, kept
# so that later runs only rebuild what changed.
source "$(dirname "$0")/../e2e/lib.sh"
mode=$1 cmake=$2 cpack=$3 source=$4 build=$5 type=$6
packaged_targets=(Settings ExampleHost KPXWDMSim board-setup-convert)
if [ "$type" = Release ]; then
  release=$build
else
  release=$build/package-release
fi

app_id=org.example.BoardSetup
program=board-setup

check_tools() {
  local tool
  for tool in dpkg-shlibdeps file lintian appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null || fail "$tool is missing: scripts/deps.sh test installs it"
  done
}

# Each phase with the seconds since the start, so that the log shows where
# the time went.
phase() {
  echo "package: $* (at $SECONDS s)"
}

release_build() {
  if [ "$type" != Release ]; then
    phase "configuring the release build in $release"
    "$cmake" -S "$source" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBOARDSETUP_TESTS=OFF -DBOARDSETUP_BENCH=OFF \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >"$E2E_ARTIFACTS/configure.log" ||
      fail "configuring the release build failed, see $E2E_ARTIFACTS/configure.log"
  fi
  phase "building ${packaged_targets[*]} ($(build_steps) steps)"
  "$cmake" --build "$release" --target "${packaged_targets[@]}" >"$E2E_ARTIFACTS/build.log" ||
    fail "release build failed, see $E2E_ARTIFACTS/build.log"
}

build_steps() {
  "$cmake" --build "$release" --target "${packaged_targets[@]}" -- -n | grep -c '^\[' || true
}

make_packages() {
  debs=$E2E_ARTIFACTS/debs
  "$cpack" -G DEB --config "$release/CPackConfig.cmake" -B "$debs" >"$E2E_ARTIFACTS/cpack.log" ||
    fail "cpack failed, see $E2E_ARTIFACTS/cpack.log"
  program_deb=$(echo "$debs"/${program}_*.deb)
  simulator_deb=$(echo "$debs"/${program}-simulator_*.deb)
  dev_deb=$(echo "$debs"/libboardsetup-dev_*.deb)
  [ -f "$program_deb" ] && [ -f "$simulator_deb" ] && [ -f "$dev_deb" ] || fail "cpack made $(ls "$debs")"
}

check_lintian() {
  lintian --fail-on error --tag-display-limit 0 "$program_deb" "$simulator_deb" "$dev_deb" >"$E2E_ARTIFACTS/lintian.log" 2>&1 ||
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
  check_contents "$dev_deb" "./usr/bin/$program-convert
./usr/share/doc/libboardsetup-dev/changelog.gz
./usr/share/doc/libboardsetup-dev/copyright
./usr/share/man/man1/$program-convert.1.gz"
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

case $mode in
  build)
    release_build
    phase "release build ready"
    ;;
  check)
    check_tools
    phase "making the Debian packages with cpack"
    make_packages
    phase "checking them with lintian"
    check_lintian
    phase "checking what they hold"
    check_layout
    phase "validating the AppStream metainfo and the desktop entry"
    check_metadata
    phase "starting the extracted program"
    check_start
    phase "passed"
    ;;
  *) fail "unknown mode $mode (build, check)" ;;
esac
