#!/usr/bin/env bash
# quorvan-packtool's numbers on its command line at both ends: an icon's side (1 to 1024) and a contact
# sheet's zoom (1 to 8). The last value allowed writes its picture, of the size asked for; the first one
# past either end is refused in one line naming the value, with exit status 2 and nothing written.
# Usage: packtool_usage_limits.sh PACKTOOL ART_FILE PACK_DIR
set -u
tool=$1
art=$2
pack=$3
. "$(dirname "$0")/../shell/start.sh"

# A PNG's width and height from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d\n", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

# name | arguments after the tool (OUT is the output file) | expected size, or the refusal (grep -E)
while IFS='|' read -r name args want; do
  [ -n "$name" ] || continue
  out=$work/out.png
  rm -f "$out"
  # shellcheck disable=SC2086 # the arguments are split on purpose
  "$tool" ${args//OUT/$out} >"$work/stdout" 2>"$work/stderr"
  got=$?
  case "$want" in
    refused:*)
      pattern=${want#refused:}
      [ "$got" -eq 2 ] || fail "$name: expected exit status 2, got $got"
      if [ "$(wc -l <"$work/stderr")" -ne 1 ] || ! grep -Eq -- "$pattern" "$work/stderr"; then
        fail "$name: expected one line matching '$pattern', got '$(cat "$work/stderr")'"
      fi
      [ ! -e "$out" ] || fail "$name: wrote $out although refused"
      ;;
    *)
      [ "$got" -eq 0 ] || fail "$name: expected exit status 0, got $got: $(head -3 "$work/stderr")"
      [ -f "$out" ] && size=$(png_size "$out") || size=none
      [ "$want" = any ] || [ "$size" = "$want" ] || fail "$name: expected a picture of $want, got $size"
      ;;
  esac
done <<CASES
icon of side 1|icon $art OUT 1|1 x 1
icon of side 1024|icon $art OUT 1024|1024 x 1024
icon of side 0|icon $art OUT 0|refused:^quorvan-packtool: icon side "0" is not a number from 1 to 1024; see quorvan-packtool --help$
icon of side 1025|icon $art OUT 1025|refused:^quorvan-packtool: icon side "1025" is not a number from 1 to 1024; see quorvan-packtool --help$
contact sheet at zoom 1|contact-sheet $pack OUT --zoom 1|any
contact sheet at zoom 8|contact-sheet $pack OUT --zoom 8|any
contact sheet at zoom 0|contact-sheet $pack OUT --zoom 0|refused:^quorvan-packtool: --zoom "0" is not a number from 1 to 8; see quorvan-packtool --help$
contact sheet at zoom 9|contact-sheet $pack OUT --zoom 9|refused:^quorvan-packtool: --zoom "9" is not a number from 1 to 8; see quorvan-packtool --help$
CASES

# The zoom is applied, not only checked: the pictures on the sheet at zoom 8 make it wider than at 1.
"$tool" contact-sheet "$pack" "$work/z1.png" --zoom 1 && "$tool" contact-sheet "$pack" "$work/z8.png" --zoom 8 ||
  fail "the contact sheets could not be written"
w1=$(png_size "$work/z1.png" | cut -d' ' -f1)
w8=$(png_size "$work/z8.png" | cut -d' ' -f1)
[ "${w8:-0}" -gt "${w1:-0}" ] || fail "the sheet at zoom 8 is $w8 wide, at zoom 1 $w1"

[ "$failures" -eq 0 ] || exit 1
echo "packtool usage limits: all cases pass"
