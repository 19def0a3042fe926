#!/usr/bin/env bash
# The game window fits the room the window manager leaves for windows (its work area, _NET_WORKAREA), not
# only the screen: under openbox on an 800 x 480 screen, too small for the window at zoom 1 with its
# frame, the game starts fullscreen and says so in one line, the whole field on the screen; on a
# 1400 x 1100 screen with a 200-pixel panel at the bottom it takes the zoom and place that fit above the
# panel. Paths of the build come in the environment (see CMakeLists.txt).
set -u
panel=
. "$(dirname "$0")/lib.sh"
at_exit '[ -z "$panel" ] || kill "$panel" 2>/dev/null'

# The game window's client area: sets X Y W H.
geometry() { eval "$(xdotool getwindowgeometry --shell "$win")"; W=$WIDTH H=$HEIGHT; }

case ${1:-} in
small)
  # 800 x 480: fullscreen, one line.
  if title_only=1 start_game "800 x 480"; then
    sleep 1
    geometry
    [ "$X,$Y,$W,$H" = "0,0,800,480" ] ||
      fail "800 x 480: the window's client area is ${W}x$H at $X,$Y, expected fullscreen 800x480 at 0,0"
    expected='quorvan: the window (640 x 480 and its frame) does not fit the room for windows on the screen (800 x 480): playing fullscreen (F11 for a window)'
    [ "$(cat "$work/stderr")" = "$expected" ] || fail "800 x 480: stderr '$(cat "$work/stderr")', expected '$expected'"
    : >"$work/stderr"
    stop_timed "800 x 480" TERM
  fi ;;
panel)
  # A panel: a window whose strut reserves the bottom 200 pixels.
  xev -name quorvan-panel >"$work/xev.out" 2>&1 &
  panel=$!
  pwin=
  for _ in $(seq 50); do
    pwin=$(sed -n 's/^Outer window is \(0x[0-9a-f]*\),.*/\1/p' "$work/xev.out")
    [ -n "$pwin" ] && break
    sleep 0.1
  done
  [ -n "$pwin" ] || { fail "the panel window did not come up"; exit 1; }
  xprop -id "$pwin" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, 0, 200"
  for _ in $(seq 50); do
    area=$(xprop -root _NET_WORKAREA | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' | head -1)
    [ "$area" = "0, 0, 1400, 900" ] && break
    sleep 0.1
  done
  [ "$area" = "0, 0, 1400, 900" ] || { fail "openbox's work area is '$area', expected 0, 0, 1400, 900"; exit 1; }
  if title_only=1 start_game "a panel"; then
    sleep 1
    geometry
    [ "$W,$H" = "640,480" ] || fail "a panel: the window is ${W}x$H, expected 640x480 (zoom 1: zoom 2 is 960 rows, over the 900 above the panel)"
    [ $((Y + H)) -le 900 ] || fail "a panel: the window's rows $Y to $((Y + H)) reach under the panel (from row 900)"
    stop_timed "a panel" TERM
  fi ;;
*) echo "usage: work_area.sh small|panel" >&2; exit 2 ;;
esac

echo "work area ($1): $failures failures"
[ "$failures" -eq 0 ]
