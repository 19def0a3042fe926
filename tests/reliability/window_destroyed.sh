#!/usr/bin/env bash
# The game window destroyed by another client (XDestroyWindow, as `xdotool windowclose` does) ends the
# program as its close button does: exit status 0 within 2 s, the loop statistics written, nothing on
# stderr (no Xlib error text); on the title screen, in play and with a message box open. Run under
# scripts/xvfb-run-test.sh; paths of the build come in the environment (see CMakeLists.txt).
set -u
. "$(dirname "$0")/lib.sh"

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
  await_end 5 "$t0" || fail "$name: still running 5 s after its window was destroyed"
  ended_well "$name" "its window was destroyed" 2000
done <<CASES
on the title screen|title
in play|play
with a message box open|box
CASES

echo "window destroyed: $failures failures"
[ "$failures" -eq 0 ]
