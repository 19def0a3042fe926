#!/bin/bash
# The game in a window keeps its settings from one run to the next: the kept ones are used (scale,
# volume), what the player changed is kept (the volume keys, M, F11), the command line wins for its run
# only, and a broken file or a folder that cannot be made is one line on stderr, never a failed game.
# Runs under scripts/xvfb-run-test.sh: scripts/xvfb-run-test.sh --screen 1600x1200x24 settings_game.sh QUORVAN
set -u
quorvan=$1
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"
file="$XDG_CONFIG_HOME/quorvan/settings"
mkdir -p "$XDG_CONFIG_HOME/quorvan"
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/err" ] && { echo "the game's stderr:" >&2; cat "$work/err" >&2; }
  exit 1
}

# Starts the game with the arguments given and waits (up to 10 s) for its window.
start() {
  "$quorvan" "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  id=
  for _ in $(seq 100); do
    id=$(xdotool search --name '^Quorvan$' 2>/dev/null | head -1)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window showed"
    sleep 0.1
  done
  [ -n "$id" ] || fail "no game window in 10 s"
  xdotool windowfocus --sync "$id" 2>/dev/null
}
# The game window's width, as the server has it.
width() { xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Width: //p'; }
# Waits (up to 5 s) until the window is WIDTH pixels wide.
wait_width() {
  for _ in $(seq 50); do
    [ "$(width)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: the window is $(width) pixels wide, expected $1"
}
# Ctrl+Q, and the game must end with status 0 within 10 s.
quit() {
  xdotool key ctrl+q
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the game did not end within 10 s of Ctrl+Q"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" = 0 ] || fail "the game ended with status $rc"
}
expect_file() {
  local want
  want=$(printf "# Quorvan's settings, written when the game ends; the command line wins for its run.\n%b" "$2")
  [ "$(cat "$file")" = "$want" ] || fail "$1: the settings file holds
$(cat "$file")
expected
$want"
}

# The kept scale and volume are used; the keys' changes are kept.
printf '# mine\nvolume 40\nscale 1\n' >"$file"
start
wait_width 640 "scale 1 from the settings (2 would fit)"
xdotool key --delay 50 9 9 m F11
wait_width 1600 "after F11"
quit
[ -s "$work/err" ] && fail "a run with good settings wrote to stderr"
expect_file "after 9 9 M F11" 'mute yes\nvolume 20\nscale 1\nfullscreen yes\n'

# The next run starts fullscreen and muted; the command line's volume wins for its run only, and a run
# that changes nothing leaves the file as it was.
start --volume 100
wait_width 1600 "fullscreen from the settings"
quit
expect_file "after --volume 100" 'mute yes\nvolume 20\nscale 1\nfullscreen yes\n'

# A broken file: one line, the game plays from the defaults; M then keeps a good file.
printf 'volume 40\nvolume 400\n' >"$file"
start
wait_width 1280 "defaults after a broken file (scale 2 fits)"
xdotool key m
sleep 0.3
quit
want="quorvan: $file:2: volume given twice; the settings are not used"
[ "$(cat "$work/err")" = "$want" ] || fail "broken file: stderr was '$(cat "$work/err")', expected '$want'"
expect_file "after a broken file and M" 'mute yes\n'

# No folder can be made for the settings: one line each way, and the game still ends well.
export XDG_CONFIG_HOME="$work/a-file"
: >"$XDG_CONFIG_HOME"
start
xdotool key m
sleep 0.3
quit
want="quorvan: $XDG_CONFIG_HOME/quorvan/settings: Not a directory; the settings are not used
quorvan: the settings were not kept: cannot make the folder $XDG_CONFIG_HOME/quorvan: Not a directory"
[ "$(cat "$work/err")" = "$want" ] || fail "no folder: stderr was '$(cat "$work/err")', expected '$want'"
echo "settings kept across four runs"
