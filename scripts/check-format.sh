#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as the root .clang-format says (clang-format 14) and
# names each file that is not. Fix them with: clang-format -i FILE...
# Usage: scripts/check-format.sh
# Exit status: 0 when every file is formatted, 1 when one is not or the check cannot run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

tool=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then
    tool=$candidate
    break
  fi
done
if [ -z "$tool" ]; then
  echo "check-format: clang-format is not installed (Debian package clang-format)" >&2
  exit 1
fi
version=$("$tool" --version)
if ! [[ "$version" =~ version\ 14\. ]]; then
  echo "check-format: the tree is formatted with clang-format 14; $tool is: $version" >&2
  exit 1
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format: $top is not a git checkout; the check needs the list of tracked files" >&2
  exit 1
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ files tracked in $top" >&2
  exit 1
fi
# One file per call, so that each one that differs is named once.
unformatted=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c '"$0" --dry-run -Werror --style=file "$1" >/dev/null 2>&1 || echo "$1"' "$tool" |
  sort)
if [ -n "$unformatted" ]; then
  echo "check-format: these files are not formatted as .clang-format says (fix: clang-format -i FILE):" >&2
  sed 's/^/  /' <<<"$unformatted" >&2
  exit 1
fi
echo "check-format: ${#files[@]} C++ files formatted"
