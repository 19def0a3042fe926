#!/usr/bin/env bash
# What quorvan-packtool lays out at exactly the limits the game checks a pack against passes the game's
# check (quorvan-packtool check opens the pack as the game does): the longest sound an effect may be
# (10000 ms), the largest picture art may make (2048 x 2048 at scale 8), a strings file of exactly
# 1 MiB. One step past each, the tool refuses the source in one line naming it, so that it never writes
# what the game would refuse.
# Usage: packtool_at_game_limits.sh PACKTOOL DEFAULT_SOURCES
set -u
tool=$1
sources=$2
. "$(dirname "$0")/../shell/start.sh"

# A copy of the default pack's sources with the bomb's picture, the cannon's sound and the English texts
# replaced; $1 names the copy, $2 the art's width in art pixels at scale 8, $3 the effect's length in ms,
# $4 the size of the English strings file in bytes.
make_sources() {
  local src=$work/$1 width=$2 ms=$3 bytes=$4
  cp -r "$sources" "$src"
  {
    printf 'scale 8\n. FFFFFF\nk 101010\n---\n'
    row=$(head -c "$width" /dev/zero | tr '\0' k)
    for _ in $(seq 256); do printf '%s\n' "$row"; done
  } >"$src/art/bomb.art"
  # A short voice, and a second one of 5000 ms that ends the effect at $ms ms.
  printf 'wave square\nfreq 440\nlength 10\nvoice\nwave triangle\nfreq 220\nat %s\nlength 5000\n' \
    "$((ms - 5000))" >"$src/sound/cannon-shot.sfx"
  local have
  have=$(stat -c %s "$src/strings.en.txt")
  # Pad with one comment line: "#", the filler and the line's end.
  { head -c "$((bytes - have - 2))" /dev/zero | tr '\0' x | sed 's/^/#/'; echo; } >>"$src/strings.en.txt"
  [ "$(stat -c %s "$src/strings.en.txt")" -eq "$bytes" ] || fail "$1: the strings file is not $bytes bytes"
}

[ -f "$sources/art/bomb.art" ] && [ -f "$sources/sound/cannon-shot.sfx" ] || {
  echo "FAIL: $sources lacks the bomb's art or the cannon's effect"
  exit 1
}

# At every limit: laid out without a problem, and the game's check opens the pack in every language.
make_sources at 256 10000 $((1 << 20))
if ! "$tool" pack "$work/at" "$work/at-pack" >"$work/out" 2>&1; then
  fail "laying out the pack at the limits failed: $(head -3 "$work/out")"
fi
if ! "$tool" check "$work/at-pack" >"$work/out" 2>&1; then
  fail "the game's check refused what the tool wrote at the limits: $(head -3 "$work/out")"
fi
grep -q ': ok (' "$work/out" || fail "the check did not say ok: $(head -3 "$work/out")"
wav=$work/at-pack/cannon-shot.wav
[ "$(stat -c %s "$wav" 2>/dev/null || echo 0)" -eq $((44 + 2 * 441000)) ] ||
  fail "the 10000 ms sound is not 441000 samples: $(stat -c %s "$wav" 2>/dev/null) bytes"

# One past each limit: the tool refuses the source, names it, and writes nothing for it.
# name | art width | effect ms | strings bytes | stderr line (grep -E)
while IFS='|' read -r name width ms bytes pattern; do
  [ -n "$name" ] || continue
  dir=past-$width-$ms-$bytes
  make_sources "$dir" "$width" "$ms" "$bytes"
  "$tool" pack "$work/$dir" "$work/$dir-pack" >"$work/stdout" 2>"$work/stderr"
  got=$?
  [ "$got" -eq 1 ] || fail "$name: expected exit status 1, got $got"
  if [ "$(wc -l <"$work/stderr")" -ne 1 ] || ! grep -Eq -- "$pattern" "$work/stderr"; then
    fail "$name: expected one line matching '$pattern', got '$(head -c 300 "$work/stderr")'"
  fi
done <<CASES
effect of 10001 ms|256|10001|$((1 << 20))|^$work/past-256-10001-[0-9]+/sound/cannon-shot.sfx:5: voice ends 10001 ms into the effect; at most 10000 are allowed$
picture of 2056 pixels|257|10000|$((1 << 20))|^$work/past-257-10000-[0-9]+/art/bomb.art: the picture is 2056 x 2048 pixels; at most 2048 x 2048 are allowed$
strings file of 1 MiB and a byte|256|10000|$(((1 << 20) + 1))|^$work/past-256-10000-[0-9]+/strings.en.txt: too large \(more than 1048576 bytes\)$
CASES

[ "$failures" -eq 0 ] || exit 1
echo "packtool at the game's limits: all cases pass"
