# Helpers of the window tests that play the game from outside; source after tests/shell/tree.sh, with
# $work, $pid and fail() in place.
#   start_game NAME [ENV=VALUE...]   starts $work/tree/bin/quorvan with statistics in $work/stats, gives
#                                    its window the keyboard ($win) and plays from the title screen into
#                                    a level (not with title_only=1); fails NAME when the window is
#                                    not up within 20 s
#   stop_timed NAME SIGNAL           sends SIGNAL and checks the end: within 1 s (waiting 5 s at most),
#                                    exit status 0, nothing on stderr, the statistics written; sets
#                                    $elapsed (ms)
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

stop_timed() {
  local name=$1 t0 got
  t0=$(now_ms)
  kill -s "$2" "$pid"
  for _ in $(seq 500); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  elapsed=$(($(now_ms) - t0))
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running 5 s after SIG$2"
    kill -9 "$pid"
  fi
  wait "$pid"
  got=$?
  pid=
  [ "$elapsed" -le 1000 ] || fail "$name: ended $elapsed ms after SIG$2, expected within 1000 ms"
  [ "$got" -eq 0 ] || fail "$name: exit status $got, expected 0; stderr: $(head -c 300 "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "$name: wrote to stderr: $(head -c 300 "$work/stderr")"
  grep -q '^step_ms ' "$work/stats" 2>/dev/null || fail "$name: the statistics were not written"
  echo "$name: ended $elapsed ms after SIG$2"
  rm -f "$work/stats"
}
