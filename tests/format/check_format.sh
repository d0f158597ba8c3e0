#!/usr/bin/env bash
# Fails when a C++ file of the project strays from .clang-format, naming it.
#   check_format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
mapfile -d '' files < <(find src tests tools bench fuzz -name '*.cpp' -print0 -o -name '*.h' -print0)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ file found" >&2; exit 1; }
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files formatted as .clang-format says"
