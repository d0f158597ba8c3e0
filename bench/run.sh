#!/usr/bin/env bash
# Builds the release preset and prints the benchmark table of the program
# beside its two anchors (a bare Qt window, and the same windows written in
# Qt alone), per platform: offscreen (the screen of
# tests/offscreen.json) and xvfb (a private Xvfb 1280 × 800 with openbox).
# The table holds the start-up with all cores and with one, and what a
# calibration pass of the example host allocates, steady and changing every
# line.
#
#   bench/run.sh [--runs N] [offscreen] [xvfb]     (default: both platforms)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() {
  echo "usage: bench/run.sh [--runs N] [offscreen] [xvfb]" >&2
  exit 2
}

runs=()
platforms=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) [ $# -ge 2 ] || usage; runs=(--runs "$2"); shift 2 ;;
    offscreen | xvfb) platforms+=("$1"); shift ;;
    *) usage ;;
  esac
done
[ ${#platforms[@]} -gt 0 ] || platforms=(offscreen xvfb)

scripts/deps.sh bench
if ! log=$(cmake --preset release -DBOARDSETUP_BENCH=ON 2>&1 && cmake --build --preset release --target bench_runner 2>&1); then
  echo "$log" >&2
  exit 1
fi
runner=build/release/bench/bench_runner

for platform in "${platforms[@]}"; do
  case $platform in
    offscreen)
      QT_QPA_PLATFORM="offscreen:configfile=$root/tests/offscreen.json" "$runner" "${runs[@]}"
      ;;
    xvfb)
      # A subshell, so that the desktop ends with it.
      (
        source tests/e2e/lib.sh
        start_desktop 1280x800x24
        "$runner" "${runs[@]}"
      )
      ;;
  esac
done
