#!/usr/bin/env bash
# The game window destroyed by another client (XDestroyWindow, as `xdotool windowclose` does) ends the
# program as its close button does: exit status 0 within 2 s, the loop statistics written, nothing on
# stderr (no Xlib error text); on the title screen, in play and with a message box open. Run under
# scripts/xvfb-run-test.sh; paths of the build come in the environment (see CMakeLists.txt).
set -u
here=$(dirname "$0")
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
. "$here/../shell/tree.sh"
. "$here/game.sh"
make_tree "$work/tree" real

# name | where the game is when its window goes
while IFS='|' read -r name moment; do
  [ -n "$name" ] || continue
  title_only=$([ "$moment" = play ] && echo 0 || echo 1) start_game "$name" || continue
  if [ "$moment" = box ]; then
    xdotool mousemove --window "$win" 70 220 click 1 # a pilot: its box opens
    sleep 0.7
  fi
  t0=$(now_ms)
  xdotool windowclose "$win"
  for _ in $(seq 500); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  elapsed=$(($(now_ms) - t0))
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running 5 s after its window was destroyed"
    kill -9 "$pid"
  fi
  wait "$pid"
  got=$?
  pid=
  [ "$elapsed" -le 2000 ] || fail "$name: ended $elapsed ms after its window was destroyed, expected within 2000 ms"
  [ "$got" -eq 0 ] || fail "$name: exit status $got, expected 0; stderr: $(head -c 300 "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "$name: wrote to stderr: $(head -c 300 "$work/stderr")"
  grep -q '^step_ms ' "$work/stats" 2>/dev/null || fail "$name: the statistics were not written"
  echo "$name: ended $elapsed ms after its window was destroyed, exit status $got"
  rm -f "$work/stats"
done <<CASES
on the title screen|title
in play|play
with a message box open|box
CASES

echo "window destroyed: $failures failures"
[ "$failures" -eq 0 ]
