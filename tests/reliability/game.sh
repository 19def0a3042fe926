# Helpers of the window tests that play the game from outside; sourced by lib.sh, which puts $work,
# $pid and fail() in place.
#   start_game NAME [ENV=VALUE...]   starts $work/tree/bin/quorvan with statistics in $work/stats, gives
#                                    its window the keyboard ($win) and plays from the title screen into
#                                    a level (not with title_only=1); fails NAME when the window is
#                                    not up within 20 s
#   await_end SECONDS [T0]           waits SECONDS at most for $pid to end; kills it and returns 1 when
#                                    it does not; sets $got (its exit status) and $elapsed (ms since
#                                    T0, a now_ms; default: the call) and clears $pid
#   ended_well NAME AFTER MS         checks an end that await_end saw, AFTER naming what ended it:
#                                    within MS, exit status 0, nothing on stderr, the statistics written
#   stop_timed NAME SIGNAL           sends SIGNAL and checks the end: ended_well within 1 s (waiting 5 s
#                                    at most); sets $elapsed (ms)
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_game() {
  local name=$1
  shift
  env QUORVAN_STATS="$work/stats" "$@" "$work/tree/bin/quorvan" --lang en >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  win=
  for _ in $(seq 200); do
    win=$(xdotool search --name '^Quorvan$' 2>/dev/null | head -1)
    # Without a window manager nothing gives the window the keyboard.
    if [ -n "$win" ] && xdotool windowfocus "$win"; then
      [ "${title_only:-0}" = 1 ] && { sleep 0.5; return 0; }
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
  fail "$name: no game window within 20 s; stderr: $(head -c 300 "$work/stderr")"
  return 1
}

await_end() {
  local seconds=$1 t0=${2:-$(now_ms)} late=0
  for _ in $(seq $((seconds * 100))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  elapsed=$(($(now_ms) - t0))
  if kill -0 "$pid" 2>/dev/null; then
    late=1
    kill -9 "$pid"
  fi
  wait "$pid"
  got=$?
  pid=
  return "$late"
}

ended_well() {
  local name=$1 after=$2 within=$3
  [ "$elapsed" -le "$within" ] || fail "$name: ended $elapsed ms after $after, expected within $within ms"
  [ "$got" -eq 0 ] || fail "$name: exit status $got, expected 0; stderr: $(head -c 300 "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "$name: wrote to stderr: $(head -c 300 "$work/stderr")"
  grep -q '^step_ms ' "$work/stats" 2>/dev/null || fail "$name: the statistics were not written"
  echo "$name: ended $elapsed ms after $after"
  rm -f "$work/stats"
}

stop_timed() {
  local name=$1 t0
  t0=$(now_ms)
  kill -s "$2" "$pid"
  await_end 5 "$t0" || fail "$name: still running 5 s after SIG$2"
  ended_well "$name" "SIG$2" 1000
}
