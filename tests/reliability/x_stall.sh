#!/usr/bin/env bash
# An X server that stops answering (SIGSTOP on the test's own Xvfb, as a hung or suspended server is):
# each stop signal still ends the program within 1 s, with exit status 0 and the loop statistics
# written, in play and with the game on its title screen. Paths of the build come in the
# environment (see CMakeLists.txt).
set -u
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
. "$(dirname "$0")/lib.sh"
. "$here/../../scripts/xvfb.sh"
at_exit '[ -z "$XVFB_PID" ] || kill -CONT "$XVFB_PID" 2>/dev/null; xvfb_stop'
xvfb_start 1024x768x24 "$work" || exit 1
export DISPLAY=$XVFB_DISPLAY

# name | signal | what the game does when the server stops
while IFS='|' read -r name sig moment; do
  [ -n "$name" ] || continue
  title_only=$([ "$moment" = title ] && echo 1 || echo 0) start_game "$name" || continue
  [ "$moment" = title ] || xdotool key space Left Left space
  sleep 0.5
  kill -STOP "$XVFB_PID"
  sleep 1
  stop_timed "$name" "$sig"
  kill -CONT "$XVFB_PID"
  sleep 0.5
done <<CASES
TERM in play|TERM|play
INT in play|INT|play
HUP in play|HUP|play
TERM on the title screen|TERM|title
INT on the title screen|INT|title
CASES

echo "X server stall: $failures failures"
[ "$failures" -eq 0 ]
