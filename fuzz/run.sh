#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer) and fuzzes one reader for a while,
# starting from a scratch copy of its committed corpus, so that the corpus in
# the repository only changes by hand.
#
#   fuzz/run.sh <definition_reader|rtf_reader|jpeg_decoder|icon_decoder|main_form> [seconds] [libFuzzer options...]
#
# The grown corpus and any crash files stay in the work directory it prints
# (FUZZ_WORK_DIR to choose one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() {
  echo "usage: fuzz/run.sh <definition_reader|rtf_reader|jpeg_decoder|icon_decoder|main_form> [seconds] [libFuzzer options...]" >&2
  exit 2
}

[ $# -ge 1 ] || usage
target=$1
shift
# About twice the largest real input: a main form's definition without its
# picture, the help text, a small picture, a 32 x 32 icon of 32 bits.
case $target in
  definition_reader | icon_decoder | main_form) max_len=8192 ;;
  rtf_reader | jpeg_decoder) max_len=4096 ;;
  *) usage ;;
esac
seconds=600
if [ $# -ge 1 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

scripts/deps.sh fuzz
if ! log=$(cmake --preset fuzz 2>&1 && cmake --build --preset fuzz --target "fuzz_$target" 2>&1); then
  echo "$log" >&2
  exit 1
fi

# The program's libraries under the fuzzer leak only inside the system's.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp

work=${FUZZ_WORK_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/fuzz-$target.XXXXXX")}
mkdir -p "$work/corpus" "$work/findings"
cp -r "fuzz/corpus/$target/." "$work/corpus/"
# The definitions that the tests replay seed the definition reader too.
[ "$target" != definition_reader ] || cp tests/definitions/* "$work/corpus/"
echo "Fuzzing $target for $seconds s in $work"

build/fuzz/fuzz/"fuzz_$target" \
  -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -dict="fuzz/$target.dict" -artifact_prefix="$work/findings/" -print_final_stats=1 \
  "$@" "$work/corpus"
