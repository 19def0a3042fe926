#!/usr/bin/env bash
# The program in a real window (run under scripts/xvfb-run-test.sh, 1024 x 768): the stop signals end
# it as a closed window does, with exit status 0 and the loop statistics written; statistics that
# cannot be written fail the run with the reason; a zoom too large for the screen is brought down to
# fit, with one line saying so; without an audio device it plays silent, saying so in one line. Paths of the build come in the environment (see CMakeLists.txt).
set -u
reader=
. "$(dirname "$0")/lib.sh"
at_exit '[ -z "$reader" ] || kill "$reader" 2>/dev/null'

# Starts the program with one environment assignment and the arguments after it; waits for its window.
start() {
  env "$1" "$work/tree/bin/quorvan" --lang en "${@:2}" >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 200); do
    win=$(xdotool search --name '^Quorvan$' 2>/dev/null | head -1)
    [ -n "$win" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$*: no game window"
  return 1
}

# Sends the signal and waits for the end; sets $got to the exit status.
stop() {
  kill -s "$1" "$pid"
  await_end 10 || fail "SIG$1: still running 10 s later"
}

for sig in TERM INT HUP PIPE; do
  start QUORVAN_STATS="$work/stats" || continue
  sleep 1
  stop "$sig"
  [ "$got" -eq 0 ] || fail "SIG$sig: exit status $got, expected 0; stderr: $(head -c 300 "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "SIG$sig: wrote to stderr: $(head -c 300 "$work/stderr")"
  if [ "$(head -1 "$work/stats")" != "# quorvan loop statistics" ] || ! grep -q '^step_ms ' "$work/stats"; then
    fail "SIG$sig: the statistics were not written: $(head -c 200 "$work/stats")"
  fi
  rm -f "$work/stats"
done

if start QUORVAN_STATS=/dev/full; then
  stop TERM
  [ "$got" -eq 1 ] || fail "statistics to a full device: exit status $got, expected 1"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
    grep -qx 'quorvan: QUORVAN_STATS=/dev/full: cannot write the statistics: No space left on device' "$work/stderr" ||
    fail "statistics to a full device: stderr '$(cat "$work/stderr")'"
fi

if start QUORVAN_STATS= --scale 16; then
  geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/^ *Geometry: //p')
  [ "$geometry" = 640x480 ] || fail "--scale 16: window $geometry, expected 640x480 on a 1024 x 768 screen"
  stop TERM
  [ "$got" -eq 0 ] || fail "--scale 16: exit status $got"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
    grep -qx 'quorvan: --scale 16 does not fit the screen (1024 x 768): using 1' "$work/stderr" ||
    fail "--scale 16: stderr '$(cat "$work/stderr")'"
fi

# No audio device at all (a driver that is not there, as on a server): one line, and the game plays on,
# its window up within the usual time, and ends as usual.
if start SDL_AUDIODRIVER=no-such-driver; then
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "no audio device: the program ended by itself"
  stop TERM
  [ "$got" -eq 0 ] || fail "no audio device: exit status $got"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
    grep -qx "quorvan: no sound: no audio device (Audio target 'no-such-driver' not available); the game plays silent" \
      "$work/stderr" || fail "no audio device: stderr '$(cat "$work/stderr")'"
fi

# Statistics to a FIFO: one that nobody reads is refused at once with one line (opening it for writing
# would wait for a reader for ever); one with a reader gets the statistics.
mkfifo "$work/fifo"
env QUORVAN_STATS="$work/fifo" "$work/tree/bin/quorvan" --lang en >"$work/stdout" 2>"$work/stderr" &
pid=$!
await_end 10 || fail "statistics to an unread FIFO: still running 10 s later (waiting to open it?)"
[ "$got" -eq 1 ] || fail "statistics to an unread FIFO: exit status $got, expected 1"
[ "$(wc -l <"$work/stderr")" -eq 1 ] &&
  grep -qx "quorvan: QUORVAN_STATS=$work/fifo: cannot write: a FIFO that nobody reads" "$work/stderr" ||
  fail "statistics to an unread FIFO: stderr '$(cat "$work/stderr")'"
cat "$work/fifo" >"$work/from-fifo" &
reader=$!
if start QUORVAN_STATS="$work/fifo"; then
  sleep 0.5
  stop TERM
  [ "$got" -eq 0 ] || fail "statistics to a read FIFO: exit status $got; stderr '$(cat "$work/stderr")'"
fi
# The reader ends when the game closes the FIFO; one still waiting (the game never opened it) is ended.
for _ in $(seq 100); do
  kill -0 "$reader" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$reader" 2>/dev/null; then
  fail "statistics to a read FIFO: the reader still waited 10 s after the game (it never opened the FIFO)"
  kill "$reader"
fi
wait "$reader"
[ "$(head -1 "$work/from-fifo")" = "# quorvan loop statistics" ] ||
  fail "statistics to a read FIFO: the reader got '$(head -c 100 "$work/from-fifo")'"

echo "window signals: $failures failures"
[ "$failures" -eq 0 ]
