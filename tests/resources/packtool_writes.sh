#!/usr/bin/env bash
# quorvan-packtool's written files: a write that fails says why in one line, exits 1 and leaves neither
# the file nor its temporary copy behind.
# Usage: packtool_writes.sh PACKTOOL SFX_FILE
set -u
tool=$1
sfx=$2
. "$(dirname "$0")/../shell/start.sh"

# name | output file | limit on written file size (1 KiB blocks, or "none") | stderr (grep -E, whole line)
while IFS='|' read -r name out limit pattern; do
  [ -n "$name" ] || continue
  (
    trap '' XFSZ # a write past the limit fails with EFBIG instead of stopping the program
    [ "$limit" = none ] || ulimit -f "$limit"
    exec "$tool" sfx "$sfx" "$out"
  ) >"$work/stdout" 2>"$work/stderr"
  got=$?
  [ "$got" -eq 1 ] || fail "$name: expected exit status 1, got $got"
  if [ "$(wc -l <"$work/stderr")" -ne 1 ] || ! grep -Eq -- "$pattern" "$work/stderr"; then
    fail "$name: expected one line matching '$pattern', got '$(cat "$work/stderr")'"
  fi
  [ ! -e "$out" ] && [ ! -e "$out.tmp" ] || fail "$name: left $(ls "$out" "$out.tmp" 2>/dev/null | tr '\n' ' ')"
done <<CASES
missing folder|$work/none/x.wav|none|^$work/none/x.wav: cannot be written: No such file or directory$
file too large for the limit|$work/big.wav|1|^$work/big.wav: cannot be written: File too large$
CASES

"$tool" sfx "$sfx" "$work/ok.wav" || fail "a write without a limit failed"
[ -s "$work/ok.wav" ] && [ ! -e "$work/ok.wav.tmp" ] || fail "a write without a limit left no file or its temporary copy"

[ "$failures" -eq 0 ] || exit 1
echo "packtool writes: all cases pass"
