#!/bin/bash
# The game under a window manager (or none) from start to the player's quit, START times: the title
# screen, the pilot's box opened with a click and closed with Return, F11 to fullscreen and back, Ctrl+Q.
# No start may end any other way than by the player's Ctrl+Q with status 0, and none may write to
# stderr (an X error neither ends the game nor shows on this path).
# Runs under scripts/xvfb-run-test.sh [--wm NAME]: managers_game.sh QUORVAN [STARTS]
set -u
quorvan=$1
starts=${2:-20}
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
manager=${QUORVAN_TEST_WM:-no window manager}
fail() {
  echo "FAIL ($manager, start $n of $starts): $*" >&2
  [ -s "$work/err" ] && { echo "the game's stderr:" >&2; cat "$work/err" >&2; }
  import -window root "shot-${QUORVAN_TEST_WM:-none}-fail.png" 2>/dev/null
  exit 1
}
alive() { kill -0 "$pid" 2>/dev/null || fail "the game ended by itself ($1)"; }
windows() { xdotool search --name '^Quorvan$' 2>/dev/null; }
# Waits up to 10 s for CONDITION (a shell command); FAIL with WHAT when it never holds.
wait_for() {
  for _ in $(seq 200); do
    eval "$1" && return 0
    alive "$2"
    sleep 0.05
  done
  fail "$2: not within 10 s"
}
focused() { xdotool getwindowfocus 2>/dev/null; }
width() { xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Width: //p'; }
screen_width=$(xwininfo -root | sed -n 's/^ *Width: //p')

for n in $(seq "$starts"); do
  "$quorvan" --scale 1 >"$work/out" 2>"$work/err" &
  pid=$!
  wait_for '[ "$(windows | wc -l)" = 1 ]' "the game window"
  id=$(windows | head -1)
  if [ -n "${QUORVAN_TEST_WM:-}" ]; then xdotool windowactivate --sync "$id" 2>/dev/null; else xdotool windowfocus --sync "$id" 2>/dev/null; fi
  eval "$(xwininfo -id "$id" | sed -n 's/^ *Absolute upper-left X: */x=/p; s/^ *Absolute upper-left Y: */y=/p')"
  # The first pilot's box on the title screen opens the pilot's message box, once the game holds the
  # keyboard; Return goes to the box once the box holds it.
  wait_for '[ "$(focused)" = "$id" ]' "the keyboard on the game window"
  xdotool mousemove $((x + 70)) $((y + 225)) click 1
  wait_for '[ "$(windows | wc -l)" = 2 ]' "the pilot's box"
  box=$(windows | grep -vx "$id" | head -1)
  wait_for '[ "$(focused)" = "$box" ]' "the keyboard on the pilot's box"
  xdotool key Return
  wait_for '[ "$(windows | wc -l)" = 1 ]' "the box closed by Return"
  xdotool windowfocus "$id" 2>/dev/null
  xdotool key F11
  wait_for '[ "$(width)" = "$screen_width" ]' "fullscreen after F11"
  xdotool key F11
  wait_for '[ "$(width)" = 640 ]' "the window again after F11"
  [ "$n" = 1 ] && import -window root "shot-${QUORVAN_TEST_WM:-none}.png" 2>/dev/null
  xdotool key ctrl+q
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "still running 10 s after Ctrl+Q"
  wait "$pid"
  rc=$?
  pid=
  [ "$rc" = 0 ] || fail "ended with status $rc after Ctrl+Q"
  # Nothing to say on the normal path: no X error, not even one that was taken and noted.
  [ -s "$work/err" ] && fail "the game wrote to stderr"
done
echo "$starts starts under $manager: each ended by the player's Ctrl+Q"
