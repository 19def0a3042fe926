#!/usr/bin/env bash
# A display of 8 bits a pixel (Xvfb -screen 0 WxHx8, 256 colours from a palette) is refused at start
# in one line and exit status 1, within 10 s, not left black with a repeated message; one of 15 bits (the
# fewest taken; the X server makes none between) or 16 shows the game (through a renderer, which one line
# notes). Paths of the build come in the environment (see CMakeLists.txt).
set -u
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
. "$(dirname "$0")/lib.sh"
. "$here/../../scripts/xvfb.sh"
at_exit xvfb_stop

# 8 bits: refused.
xvfb_start 1024x768x8 "$work" || exit 1
export DISPLAY=$XVFB_DISPLAY
"$work/tree/bin/quorvan" --lang en >"$work/stdout" 2>"$work/stderr" &
pid=$!
await_end 10 || fail "8 bits: still running 10 s later; stderr: $(head -c 300 "$work/stderr")"
[ "$got" -eq 1 ] || fail "8 bits: exit status $got, expected 1"
expected='quorvan: cannot open a window: the display shows 8 bits a pixel; the game needs 15 or more; without a display, run --headless --script FILE'
[ "$(cat "$work/stderr")" = "$expected" ] || fail "8 bits: stderr '$(head -c 600 "$work/stderr")', expected '$expected'"
xvfb_stop

# 15 bits, the fewest the game takes, and 16: the game shows (its title screen is not all black) and
# ends as usual.
for depth in 15:RGB555 16:RGB565; do
  bits=${depth%%:*}
  xvfb_start 1024x768x$bits "$work" || exit 1
  export DISPLAY=$XVFB_DISPLAY
  if title_only=1 start_game "$bits bits"; then
    colours=$(import -window "$win" -format '%k' info: 2>/dev/null)
    [ "${colours:-0}" -gt 8 ] || fail "$bits bits: the window shows ${colours:-no} colours, expected the title screen"
    note="quorvan: the window's surface cannot take the pictures (SDL_PIXELFORMAT_${depth#*:} pixels): presenting through a renderer"
    [ "$(cat "$work/stderr")" = "$note" ] || fail "$bits bits: stderr '$(cat "$work/stderr")', expected '$note'"
    echo "$bits bits: the title screen shows $colours colours"
    : >"$work/stderr"
    stop_timed "$bits bits" TERM
  fi
  xvfb_stop
done

echo "display depth: $failures failures"
[ "$failures" -eq 0 ]
