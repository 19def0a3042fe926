#!/usr/bin/env bash
# The live soak: the installed program in a real window (SDL backend under a private Xvfb, 1024 x 768, no
# window manager), played by a seeded random player through xdotool (XTest): keys of the game and of its
# message boxes, pointer moves and clicks over the game window. It checks that the program never stops,
# that its resident memory after the first minute grows by no more than 2 MB, that nothing reaches
# stderr, and that it exits 0 when its window is closed. Prints its figures at the end.
# With --stall the sounds play through a private PulseAudio server (tests/reliability/pulse.sh), and
# at random moments, 5 to 20 s apart, the sound server or the X server is stopped (SIGSTOP) for a
# while (sound 0.5 to 4 s, X 0.2 to 2 s) and continued: the game must play on through each and after.
# Usage: scripts/soak-live.sh [--stall] MINUTES [SEED]    (the build in $QUORVAN_BUILD, default build)
# A few minutes run in scripts/test.sh; an hour on demand: scripts/soak-live.sh 60
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVAN_BUILD:-"$top/build"}
stall=
if [ "${1:-}" = --stall ]; then
  stall=1
  shift
fi
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ "$1" -lt 2 ] || { [ $# -ge 2 ] && ! [[ $2 =~ ^[0-9]+$ ]]; }; then
  echo "usage: soak-live.sh [--stall] MINUTES [SEED]   (MINUTES 2 or more: the first minute is the warm-up)" >&2
  exit 2
fi
minutes=$1
seed=${2:-$(date +%s)}

if [ -z "${QUORVAN_SOAK_LIVE_INNER:-}" ]; then
  for tool in xdotool Xvfb ${stall:+pulseaudio}; do
    command -v "$tool" >/dev/null || { echo "soak-live: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
  done
  [ -x "$build/bin/quorvan-xclose" ] || { echo "soak-live: build first ($build/bin/quorvan-xclose missing)" >&2; exit 1; }
  prefix=$(mktemp -d)
  trap 'rm -rf "$prefix"' EXIT
  cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
    { echo "soak-live: cmake --install failed:" >&2; cat "$prefix/install.log" >&2; exit 1; }
  QUORVAN_SOAK_LIVE_INNER="$prefix" bash "$top/scripts/xvfb-run-test.sh" --screen 1024x768x24 \
    bash "$0" ${stall:+--stall} "$minutes" "$seed"
  exit $?
fi

prefix=$QUORVAN_SOAK_LIVE_INNER
work="$prefix/run"
mkdir -p "$work"
xclose="$build/bin/quorvan-xclose"
RANDOM=$seed
problems=0
# Every run is recorded (quorvan --record): a fault seen once in the window plays again with
# quorvan --headless --replay FILE, also in a sanitizer build. Kept after the run, named in each problem;
# a name of its own for each run, as two runs of one seed at once would write into each other's file.
journal="${QUORVAN_SOAK_JOURNAL:-$(mktemp --suffix=.journal "${TMPDIR:-/tmp}/quorvan-soak-live-$seed-XXXXXX")}"
problem() {
  echo "soak-live: $* (replay: $journal)" >&2
  problems=$((problems + 1))
}

pulse_pid=
if [ -n "$stall" ]; then
  [ -n "${XVFB_PID:-}" ] || { echo "soak-live: --stall needs the X server's process (XVFB_PID)" >&2; exit 1; }
  . "$top/tests/reliability/pulse.sh"
  start_pulse "$work/pulse" || exit 1
  trap 'stop_pulse; rm -rf "$prefix"' EXIT
fi
"$prefix/bin/quorvan" --lang en --record "$journal" >"$work/stdout" 2>"$work/stderr" &
pid=$!
trap 'kill "$pid" 2>/dev/null; [ -z "$stall" ] || { kill -CONT "$XVFB_PID" 2>/dev/null; stop_pulse; }; rm -rf "$prefix"' EXIT
win=
for _ in $(seq 200); do
  win=$(xdotool search --name '^Quorvan$' 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "soak-live: the game window never appeared" >&2; cat "$work/stderr" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$win")" # X Y WIDTH HEIGHT of the game window
gx=$X gy=$Y gw=$WIDTH gh=$HEIGHT

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0; }
keys=(Left Right Left Right space space space Return Return l p plus minus Up Down Escape a 1)
start=$(date +%s)
end=$((start + minutes * 60))
warm=$((start + 60))
actions=0 samples=0 rss_warm=0 rss_max=0 rss_min=0 next_sample=$((start + 5))
stalls_x=0 stalls_sound=0 stalled_ms=0 next_stall=$((start + 5 + RANDOM % 16))
while [ "$(date +%s)" -lt "$end" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    problem "the program stopped after $(($(date +%s) - start)) s"
    break
  fi
  case $((RANDOM % 10)) in
    0 | 1 | 2 | 3 | 4 | 5) xdotool key "${keys[RANDOM % ${#keys[@]}]}" ;;
    6 | 7) xdotool mousemove $((gx + RANDOM % gw)) $((gy + RANDOM % gh)) ;;
    8) xdotool mousemove $((gx + RANDOM % gw)) $((gy + RANDOM % gh)) click 1 ;;
    9) xdotool keydown "${keys[RANDOM % 4]}" sleep 0.$((RANDOM % 5 + 1)) keyup Left keyup Right ;;
  esac
  actions=$((actions + 1))
  sleep "0.0$((RANDOM % 9 + 1))"
  now=$(date +%s)
  if [ -n "$stall" ] && [ "$now" -ge "$next_stall" ]; then
    next_stall=$((now + 5 + RANDOM % 16))
    if [ $((RANDOM % 2)) -eq 0 ]; then
      victim=$pulse_pid ms=$((500 + RANDOM % 3501)) stalls_sound=$((stalls_sound + 1))
    else
      victim=$XVFB_PID ms=$((200 + RANDOM % 1801)) stalls_x=$((stalls_x + 1))
    fi
    kill -STOP "$victim"
    sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
    kill -CONT "$victim"
    stalled_ms=$((stalled_ms + ms))
    now=$(date +%s)
  fi
  if [ "$now" -ge "$next_sample" ]; then
    next_sample=$((now + 5))
    r=$(rss)
    if [ "$now" -ge "$warm" ]; then
      samples=$((samples + 1))
      if [ "$rss_warm" -eq 0 ]; then
        rss_warm=$r rss_min=$r
      fi
      [ "$r" -le "$rss_max" ] || rss_max=$r
      [ "$r" -ge "$rss_min" ] || rss_min=$r
    fi
  fi
done

# Close: message boxes are answered first, then the game window is asked to close as its frame would.
status=none
if kill -0 "$pid" 2>/dev/null; then
  for _ in 1 2 3 4 5; do
    xdotool key Return Return
    sleep 0.3
    "$xclose" Quorvan || true
    for _ in $(seq 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || break
  done
  if kill -0 "$pid" 2>/dev/null; then
    problem "the program did not end when its window was closed"
    kill -9 "$pid"
  fi
  set +e
  wait "$pid"
  status=$?
  set -e
  [ "$status" -eq 0 ] || problem "exit status $status after the window was closed"
fi
trap 'rm -rf "$prefix"' EXIT
# The replay of the whole run plays back headless to the same pictures (every checksum matched).
if [ "$status" = 0 ] && ! "$prefix/bin/quorvan" --headless --replay "$journal" >/dev/null 2>"$work/replay.err"; then
  problem "the game's replay did not play back: $(head -c 300 "$work/replay.err")"
fi
growth=$((rss_max - rss_warm))
[ "$rss_warm" -gt 0 ] || problem "no memory sample after the first minute"
[ "$growth" -le 2048 ] || problem "resident memory grew by $growth kB after the first minute (limit 2048 kB)"
if [ -s "$work/stderr" ]; then
  problem "the program wrote to stderr: $(head -c 500 "$work/stderr")"
fi
echo "soak-live: $minutes min, seed $seed, $actions actions; resident memory after the first minute" \
  "$rss_warm kB, then $rss_min to $rss_max kB over $samples samples (growth $growth kB);" \
  ${stall:+"stalls: $stalls_sound of the sound server, $stalls_x of the X server, $stalled_ms ms in all;"} \
  "exit status $status; $problems problem(s); the game's replay: $journal"
[ "$problems" -eq 0 ]
