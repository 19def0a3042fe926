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
. "$(dirname "$0")/lib.sh"
. "$here/pulse.sh"
at_exit stop_pulse
start_pulse "$work/pa" || exit 1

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

# The device is open (a shot's sound) when the server stalls; 2.5 s of quiet later the device thread
# closes it (and waits on the server there), and the keys' sounds ask for it again.
if start_game "stalled while open"; then
  xdotool key space
  sleep 0.3
  kill -STOP "$pulse_pid"
  sleep 2.6
  play "stalled while open"
  stop_timed "stalled while open" TERM
  kill -CONT "$pulse_pid"
fi

# The server is stalled before the program starts: starting its audio waits on the server.
kill -STOP "$pulse_pid"
if start_game "stalled before the first sound"; then
  play "stalled before the first sound"
  stop_timed "stalled before the first sound" TERM
fi
kill -CONT "$pulse_pid"

echo "sound stall: $failures failures"
[ "$failures" -eq 0 ]
