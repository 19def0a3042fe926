#!/usr/bin/env bash
# Runs one scenario of tests/scenarios through the real program and plug-in on the headless backend:
# NAME.script is the script (a line "# options: ..." adds program options), NAME.log the exact log it
# must print, and NAME.pixels (optional) lines "SHOT X Y RRGGBB" of pixels its shots must hold.
set -u
script=${1:?usage: scenario.sh NAME.script}
base=${script%.script}
name=$(basename "$base")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${QUORVAN_PLUGIN:-}" ] || { echo "$name: the game plug-in is not part of this build" >&2; exit 1; }
command -v convert >/dev/null || { echo "$name: ImageMagick's convert is needed to read the shots" >&2; exit 1; }

read -r -a options <<<"$(sed -n 's/^# options: //p' "$script" | head -1)"
"$QUORVAN_BIN" --headless --script "$script" --out "$work/shots" "${options[@]}" </dev/null >"$work/log" 2>"$work/err"
status=$?
failures=0
checks=1
if [ "$status" -ne 0 ]; then
  echo "$name: expected exit status 0, got $status: $(cat "$work/err")" >&2
  failures=$((failures + 1))
fi
if ! diff -u "$base.log" "$work/log" >"$work/diff"; then
  echo "$name: the log differs from $base.log (- expected, + got):" >&2
  cat "$work/diff" >&2
  failures=$((failures + 1))
fi
if [ -f "$base.pixels" ]; then
  while read -r shot x y want rest; do
    case $shot in '' | '#'*) continue ;; esac
    checks=$((checks + 1))
    got=$(convert "$work/shots/$shot" -format "%[hex:u.p{$x,$y}]" info: 2>&1)
    if [ "$got" != "$want" ]; then
      echo "$name: $shot ($x, $y): expected $want, got $got ${rest}" >&2
      failures=$((failures + 1))
    fi
  done <"$base.pixels"
fi
echo "$name: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
