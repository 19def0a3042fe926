#!/usr/bin/env bash
# A mod pack of one picture over the installed default pack: "base default" and the title picture, made
# by the pack tool from text art. The program's check passes it, and a headless shot of the title screen
# shows the mod's title where the default one is, with the default pack's pilots beside it.
# Usage: mod_shot.sh QUORVAN PACKTOOL SCRIPT
set -u
quorvan=$1
packtool=$2
script=$3
. "$(dirname "$0")/../shell/start.sh"
command -v convert >/dev/null || { echo "mod_shot: ImageMagick's convert is needed to read the shots" >&2; exit 1; }
pixel() { convert "$1" -format "%[hex:u.p{$2,$3}]" info: 2>&1; }

mkdir -p "$work/green"
printf 'base default\nbitmap 17033 title.png\n' >"$work/green/pack.txt"
printf '# a green block\nscale 5\ng 00C800\n---\ngggg\ngggg\n' >"$work/title.art"
"$packtool" art "$work/title.art" "$work/green/title.png" || fail "the pack tool could not make the picture"

"$quorvan" --check-resources --resources "$work/green" >"$work/check" 2>&1 || fail "check: $(cat "$work/check")"
grep -q "^quorvan: resource pack $work/green (en) is OK: 26 texts, 33 bitmaps$" "$work/check" ||
  fail "check printed: $(cat "$work/check")"

# The title picture is drawn at 55, 78; the mod's is 20 x 10.
for pack in default green; do
  args=()
  [ "$pack" = green ] && args=(--resources "$work/green")
  "$quorvan" --headless --script "$script" --out "$work/$pack" "${args[@]}" </dev/null >"$work/$pack.log" 2>&1 ||
    fail "$pack: the game failed: $(cat "$work/$pack.log")"
done
[ "$(pixel "$work/green/title.png" 60 80)" = 00C800 ] || fail "the mod's title is not at 60, 80: $(pixel "$work/green/title.png" 60 80)"
[ "$(pixel "$work/green/title.png" 74 87)" = 00C800 ] || fail "the mod's title does not reach 74, 87"
[ "$(pixel "$work/green/title.png" 75 88)" != 00C800 ] || fail "the mod's title is larger than 20 x 10"
[ "$(pixel "$work/default/title.png" 60 80)" != 00C800 ] || fail "the default pack's title is green at 60, 80 as well"
for xy in "57 211" "73 227"; do
  read -r x y <<<"$xy"
  want=$(pixel "$work/default/title.png" "$x" "$y")
  got=$(pixel "$work/green/title.png" "$x" "$y")
  [ "$got" = "$want" ] || fail "the pilots' portrait at $x, $y: $got, the default pack shows $want"
done
echo "mod_shot: $failures failed"
[ "$failures" -eq 0 ]
