#!/usr/bin/env bash
# Fails when an ELF file under the given folders has a run path (RPATH or
# RUNPATH) with an empty or relative entry: the loader resolves those against
# the current directory, so a library planted where a user starts the program
# would be loaded. Entries relative to $ORIGIN are the program's own folder.
#   check_run_paths.sh DIR...
set -euo pipefail
source "$(dirname "$0")/../support/tools.sh"
require_tools readelf

status=0 checked=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  checked=$((checked + 1))
  while IFS= read -r paths; do
    IFS=: read -r -a entries <<<"$paths"
    [[ $paths != *: && $paths != :* && $paths != *::* ]] || {
      echo "FAIL: $file: empty run path entry in '$paths'" >&2
      status=1
    }
    for entry in "${entries[@]}"; do
      case $entry in
        "" | /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}'*) ;;
        *) echo "FAIL: $file: relative run path entry '$entry'" >&2; status=1 ;;
      esac
    done
  done < <(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
done < <(find "$@" -type f \( -perm -u+x -o -name '*.so*' \) -print0)
[ "$checked" -gt 0 ] || { echo "FAIL: no ELF file under $*" >&2; exit 1; }
[ "$status" -eq 0 ] && echo "$checked ELF files, no empty or relative run path entry"
exit "$status"
