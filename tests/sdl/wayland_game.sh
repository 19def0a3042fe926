#!/bin/bash
# The game as a Wayland client: a weston of its own, nested in the X server as one X window (weston's
# X11 backend), with its own runtime folder and socket. The game finds the compositor as a player's
# session announces it (WAYLAND_DISPLAY, no DISPLAY) and shows its window there; Return highlights the
# first pilot and Return picks it, which opens the pilot's box, a toplevel whose parent is the game
# window's; Return closes the box, Ctrl+Q ends the game with status 0. The keys are typed into weston's
# X window, which hands them to the client with the keyboard focus. What the game tells the compositor is
# read from libwayland's log of the protocol (WAYLAND_DEBUG=client, on stderr): besides that log, stderr
# stays empty.
# CASE says how the windows get their frames, weston drawing none: "frame-plugin" through libdecor and
# its plugin (Debian's libdecor-0-plugin-1-cairo, as SDL's library recommends), "no-frame-plugin" with
# libdecor finding no plugin (an empty plugin folder), where the game goes without it. With the plugin,
# libdecor keeps the closed box's toplevel, and weston does not hand the keyboard back by itself: the
# test gives it to the game window as a player would, with weston's window switcher (Super+Tab).
# Skipped (77) only where weston or the plugin is not installed, or weston cannot start here.
# Runs under scripts/xvfb-run-test.sh: scripts/xvfb-run-test.sh --screen 1600x1200x24 wayland_game.sh QUORVAN CASE
set -u
quorvan=$1
case_name=$2
work=$(mktemp -d)
pid= weston_pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}
step="the start"
fail() {
  echo "FAIL ($case_name, $step): $*" >&2
  [ -s "$work/err" ] && { echo "the game's stderr, without the protocol log:" >&2; others >&2; }
  [ -s "$work/weston.log" ] && { echo "weston's log (its end):" >&2; tail -20 "$work/weston.log" >&2; }
  import -window root "shot-wayland-$case_name-fail.png" 2>/dev/null
  exit 1
}
for tool in weston xdotool; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (Debian packages weston, xdotool); this test runs the game under weston"
done
case "$case_name" in
  frame-plugin)
    compgen -G "/usr/lib/*/libdecor/plugins-1/*.so" >/dev/null ||
      skip "no libdecor plugin is installed (Debian package libdecor-0-plugin-1-cairo)"
    plugins=() ;;
  no-frame-plugin)
    mkdir "$work/no-plugins"
    plugins=(LIBDECOR_PLUGIN_DIR="$work/no-plugins") ;;
  *) echo "wayland_game.sh: unknown case '$case_name' (frame-plugin, no-frame-plugin)" >&2; exit 2 ;;
esac

# libwayland's protocol lines: "[   1234.567] ..." (a request the client sends has " -> " after it).
protocol='^\[ *[0-9]+\.[0-9]{3}\] '
others() { grep -aEv "$protocol" "$work/err"; }
sent() { grep -aE "$protocol -> $1" "$work/err"; }
got() { grep -aE "$protocol$1" "$work/err"; }
# Waits up to 10 s for CONDITION (a shell command) while the game runs; FAIL with WHAT when it never holds.
wait_for() {
  for _ in $(seq 200); do
    eval "$1" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended by itself, before $2"
    sleep 0.05
  done
  fail "$2: not within 10 s"
}

# weston, on the X server, in a runtime folder of its own.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=quorvan-test
weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket="$socket" --idle-time=0 \
  --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
started=
for _ in $(seq 200); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && xdotool search --class "^Weston Compositor$" >/dev/null 2>&1 && { started=1; break; }
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$started" ]; then
  kill -0 "$weston_pid" 2>/dev/null && { step="weston's start"; fail "weston runs but shows neither its socket nor its window within 10 s"; }
  echo "weston's log:" >&2
  tail -20 "$work/weston.log" >&2
  skip "weston cannot start here (its X11 backend under Xvfb)"
fi
# The keyboard of the X server goes to weston's window, which passes it on to its focused client.
xdotool windowfocus "$(xdotool search --class "^Weston Compositor$" | head -1)"

step="the game's window"
env -u DISPLAY -u SDL_VIDEODRIVER ${plugins[@]+"${plugins[@]}"} WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client \
  "$quorvan" --scale 1 \
  >"$work/out" 2>"$work/err" &
pid=$!
wait_for '[ "$(sent "xdg_surface@[0-9]+\.get_toplevel" | wc -l)" -ge 1 ]' "a toplevel for the game window"
game=$(sent 'xdg_surface@[0-9]+\.get_toplevel' | head -1 | grep -Eo 'xdg_toplevel@[0-9]+')
game_surface=$(sent 'xdg_wm_base@[0-9]+\.get_xdg_surface' | head -1 | grep -Eo 'wl_surface@[0-9]+')
wait_for 'sent "$game_surface\.attach\(wl_buffer" >/dev/null' "a picture in the game window"
wait_for 'got "wl_keyboard@[0-9]+\.enter\([0-9]+, $game_surface," >/dev/null' "the keyboard in the game window"
# libdecor's plugin draws the frame on surfaces of its own under the window's (subsurfaces).
if [ "$case_name" = frame-plugin ]; then
  wait_for 'sent "wl_subcompositor@[0-9]+\.get_subsurface\([^)]*$game_surface\)" >/dev/null' "a frame on the game window"
fi

# Key presses are counted as the client receives them, so that each is taken before the next is typed
# (a release can go to another surface, or to none, when the press closed a window).
presses() { got "wl_keyboard@[0-9]+\.key\([0-9]+, [0-9]+, [0-9]+, 1\)" | wc -l; }
type_key() {
  local before
  before=$(presses)
  xdotool key "$1"
  wait_for '[ "$(presses)" -gt $before ]' "$1 reaching the game"
}

step="the pilot's box"
type_key Return
type_key Return
wait_for '[ "$(sent "xdg_surface@[0-9]+\.get_toplevel" | wc -l)" -ge 2 ]' "a toplevel for the box"
box=$(sent 'xdg_surface@[0-9]+\.get_toplevel' | sed -n 2p | grep -Eo 'xdg_toplevel@[0-9]+')
box_surface=$(sent 'xdg_wm_base@[0-9]+\.get_xdg_surface' | sed -n 2p | grep -Eo 'wl_surface@[0-9]+')
wait_for 'sent "$box\.set_parent\($game\)" >/dev/null' "the game window ($game) as the box's parent"
# The parent is given before the box's first picture maps it: the compositor places it knowing it.
parent_line=$(grep -anE "$protocol -> $box\.set_parent\($game\)" "$work/err" | head -1 | cut -d: -f1)
wait_for '[ -n "$(grep -anE "$protocol -> $box_surface\.attach\(wl_buffer" "$work/err" | head -1)" ]' "a picture in the box"
first_picture=$(grep -anE "$protocol -> $box_surface\.attach\(wl_buffer" "$work/err" | head -1 | cut -d: -f1)
[ "$parent_line" -lt "$first_picture" ] || fail "the box's parent came after its first picture (log lines $parent_line, $first_picture)"
wait_for 'got "wl_keyboard@[0-9]+\.enter\([0-9]+, $box_surface," >/dev/null' "the keyboard in the box"
sleep 0.3
import -window root "shot-wayland-$case_name-box.png" 2>/dev/null

step="the box closed by Return"
type_key Return
wait_for 'sent "($box|$box_surface)\.destroy\(\)" >/dev/null' "the box gone"
if [ "$case_name" = frame-plugin ]; then
  # weston's window switcher (Super+Tab) hands the keyboard to the game window, the only one.
  xdotool keydown super key Tab sleep 0.2 keyup super
fi
wait_for '[ "$(got "wl_keyboard@[0-9]+\.enter\([0-9]+, " | tail -1 | grep -c "$game_surface,")" = 1 ]' "the keyboard back in the game window"
sent "$game\.destroy\(\)" >/dev/null && fail "the game window went with the box"

step="Ctrl+Q"
xdotool key ctrl+q
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "the game still runs 10 s after Ctrl+Q"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "the game ended with status $rc"
step="the game's stderr"
if [ -n "$(others)" ]; then
  fail "the game wrote to stderr"
fi
echo "PASS ($case_name): the game ran on weston (window $game, box $box with it as parent), Ctrl+Q ended it with 0, stderr empty"
