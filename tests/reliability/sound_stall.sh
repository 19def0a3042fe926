#!/usr/bin/env bash
# A sound server that stops answering (SIGSTOP on a private PulseAudio, as a hung or suspended server
# is) costs the game its sounds and nothing else: keys pressed and sounds started during the stall move
# the ship on the screen (a screenshot before and 0.3 s after differ), and SIGTERM ends the program
# within 1 s with exit status 0 and the statistics written. Two moments: the server stalls while the
# device is open (it is then closed for quiet, and asked to open again by new sounds), and before the
# first sound (starting the program's audio waits on it). Run under scripts/xvfb-run-test.sh; paths of
# the build come in the environment (see CMakeLists.txt).
set -u
command -v pulseaudio >/dev/null || { echo "pulseaudio is not installed (scripts/packages.sh)"; exit 77; }
work=$(mktemp -d)
pid=
here=$(dirname "$0")
. "$here/pulse.sh"
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null; stop_pulse; rm -rf "$work"' EXIT
failures=0
. "$here/../shell/tree.sh"
make_tree "$work/tree" real
start_pulse "$work/pa" || exit 1

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts the program with statistics; fails the case when its window is not up within 20 s.
start() {
  QUORVAN_STATS="$work/stats" "$work/tree/bin/quorvan" --lang en >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  local win
  for _ in $(seq 200); do
    win=$(xdotool search --name '^Quorvan$' 2>/dev/null | head -1)
    # Without a window manager nothing gives the window the keyboard.
    if [ -n "$win" ] && xdotool windowfocus "$win"; then
      # Title screen to play: the first pilot, its box answered, the second screen clicked, the level's
      # caption waited out.
      sleep 0.5
      xdotool mousemove --window "$win" 70 220 click 1
      sleep 0.5
      xdotool key Return
      sleep 0.5
      xdotool mousemove --window "$win" 320 240 click 1
      sleep 3.5
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$1: no game window within 20 s; stderr: $(head -c 300 "$work/stderr")"
  return 1
}

# Keys that start sounds (Space fires) and move the ship, 0.1 s apart; the screen 0.3 s after them
# must differ from the one before them, each time.
play() {
  local name=$1 round
  for round in 1 2 3; do
    import -window root "$work/before.png"
    xdotool key space Left space Left Left
    sleep 0.3
    import -window root "$work/after.png"
    if cmp -s "$work/before.png" "$work/after.png"; then
      fail "$name: round $round: the screen did not change in 0.3 s after keys that move the ship"
      return
    fi
  done
}

# TERM, then the end within 1 s (waiting 5 s at most), exit status 0, the statistics written.
stop_and_check() {
  local name=$1 t0 elapsed got
  t0=$(now_ms)
  kill -TERM "$pid"
  for _ in $(seq 500); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  elapsed=$(($(now_ms) - t0))
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running 5 s after SIGTERM"
    kill -9 "$pid"
  fi
  wait "$pid"
  got=$?
  pid=
  [ "$elapsed" -le 1000 ] || fail "$name: ended $elapsed ms after SIGTERM, expected within 1000 ms"
  [ "$got" -eq 0 ] || fail "$name: exit status $got, expected 0; stderr: $(head -c 300 "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "$name: wrote to stderr: $(head -c 300 "$work/stderr")"
  grep -q '^step_ms ' "$work/stats" 2>/dev/null || fail "$name: the statistics were not written"
  echo "$name: ended $elapsed ms after SIGTERM"
  rm -f "$work/stats"
}

# The device is open (a shot's sound) when the server stalls; 2.5 s of quiet later the device thread
# closes it (and waits on the server there), and the keys' sounds ask for it again.
if start "stalled while open"; then
  xdotool key space
  sleep 0.3
  kill -STOP "$pulse_pid"
  sleep 2.6
  play "stalled while open"
  stop_and_check "stalled while open"
  kill -CONT "$pulse_pid"
fi

# The server is stalled before the program starts: starting its audio waits on the server.
kill -STOP "$pulse_pid"
if start "stalled before the first sound"; then
  play "stalled before the first sound"
  stop_and_check "stalled before the first sound"
fi
kill -CONT "$pulse_pid"

echo "sound stall: $failures failures"
[ "$failures" -eq 0 ]
