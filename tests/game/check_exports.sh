#!/usr/bin/env bash
# Usage: check_exports.sh LIBRARY
# Fails unless the library's defined dynamic symbols, apart from the linker's own markers, are exactly
# StartQuorvan and GetVersionInfo.
set -euo pipefail
lib=$1
actual=$(nm -D --defined-only "$lib" | awk '{ print $NF }' \
  | grep -Ev '^(_init|_fini|__bss_start|_edata|_end|__end__|__bss_end__|__bss_start__|_bss_end__)$' \
  | sed 's/@.*//' | sort -u)
expected=$(printf '%s\n' GetVersionInfo StartQuorvan)
if [[ "$actual" != "$expected" ]]; then
  echo "expected exactly these exported symbols:"
  echo "$expected"
  echo "got:"
  echo "$actual"
  exit 1
fi
echo "exports: $(echo $actual)"
