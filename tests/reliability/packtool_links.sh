#!/usr/bin/env bash
# quorvan-packtool's writes beside planted links: a link at the file's old temporary name (OUT.tmp) or at
# OUT itself is never written through; OUT ends as a regular file with the new contents, the link's
# target keeps its bytes, and nothing else is left in the folder.
# Usage: packtool_links.sh PACKTOOL SFX_FILE ART_DIR
set -u
tool=$1
sfx=$2
art=$3
. "$(dirname "$0")/../shell/start.sh"

# command | output name | where the link is planted (tmp: OUT.tmp, out: OUT itself)
while IFS='|' read -r name cmd out where; do
  [ -n "$name" ] || continue
  rm -rf "$work/out" "$work/victim"
  mkdir "$work/out"
  printf 'keep me\n' >"$work/victim"
  link="$work/out/$out"
  [ "$where" = tmp ] && link="$link.tmp"
  ln -s "$work/victim" "$link"
  eval "\"$tool\" $cmd" >"$work/stdout" 2>"$work/stderr"
  got=$?
  [ "$got" -eq 0 ] || fail "$name: exit status $got, stderr '$(head -c 300 "$work/stderr")'"
  printf 'keep me\n' | cmp -s - "$work/victim" || fail "$name: the link's target was written ($(stat -c %s "$work/victim") bytes)"
  [ -f "$work/out/$out" ] && [ ! -L "$work/out/$out" ] || fail "$name: $out is not a regular file: $(ls -l "$work/out/$out")"
  [ -s "$work/out/$out" ] || fail "$name: $out is empty"
  left=$(cd "$work/out" && ls -A | grep -vx -e "$out" -e "$out.tmp" | grep -v '\.png$\|\.wav$\|\.txt$')
  [ -z "$left" ] || fail "$name: left behind: $left"
  [ "$where" != tmp ] || [ -L "$work/out/$out.tmp" ] || fail "$name: the planted link $out.tmp was removed or replaced"
done <<CASES
sfx, link at the temporary name|sfx "$sfx" "$work/out/x.wav"|x.wav|tmp
sfx, link at the output|sfx "$sfx" "$work/out/x.wav"|x.wav|out
art, link at the temporary name|art "$art/bomb.art" "$work/out/x.png"|x.png|tmp
icon, link at the output|icon "$art/bomb.art" "$work/out/x.png" 16|x.png|out
pack, link at a picture's temporary name|pack "$(dirname "$art")" "$work/out"|bomb.png|tmp
pack, link at a text file|pack "$(dirname "$art")" "$work/out"|pack.txt|out
CASES

[ "$failures" -eq 0 ] || exit 1
echo "packtool links: all cases pass"
