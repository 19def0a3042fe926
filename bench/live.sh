#!/usr/bin/env bash
# Live-loop figures of the quorvan program: frame pacing at frame periods of 100, 30, 10, 2 and 1 ms,
# process CPU on the idle title screen and during play, time from start to the first presented title
# screen, and peak resident memory. Runs the program with the SDL backend under a private Xvfb
# (1920 x 1080, so the game shows at its automatic zoom of 2) and drives it with xdotool: a hero is
# picked, play starts, and level 1's speed keys set the period (L toggles 100 / 30 ms, minus takes 1 ms
# off). The program counts its paints and presents (QUORVAN_STATS, host/LoopStats.h).
#
# Usage: bench/live.sh BUILD_DIR
# Prints one tab-separated line per figure: measure, value, goal, PASS / FAIL / - (no goal). Exit status
# 0 when every figure was measured (missed goals included), 1 when the run could not be made.
#
# The ship is held at the left edge by the pointer (steering against the edge counts as moving, so the
# formation never aims at it), and message boxes are answered as they come, so a lost life costs a box
# and a level caption and play goes on. Pacing counts only time in play: the loop statistics come in
# steps of 100 ms, grouped into windows of ten nominal frames; a window with less than a quarter of its
# nominal frames is a caption or a box, and the first and last window of each stretch of play are cut
# (they hold its start or end).
set -euo pipefail
. "$(dirname "$0")/../scripts/xvfb.sh"

build=${1:?usage: bench/live.sh BUILD_DIR}
bin="$build/bin/quorvan"
[ -x "$bin" ] || { echo "live.sh: $bin is not built" >&2; exit 1; }
for tool in Xvfb xdotool awk; do
  command -v "$tool" >/dev/null 2>&1 || { echo "live.sh: $tool is missing (Debian packages xvfb, xdotool)" >&2; exit 1; }
done

# QUORVAN_LIVE_DIR=DIR keeps the statistics and logs of the runs there.
keep=${QUORVAN_LIVE_DIR:-}
if [ -n "$keep" ]; then mkdir -p "$keep"; tmp=$(cd "$keep" && pwd); else tmp=$(mktemp -d); fi
game_pid=
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
  xvfb_stop
  [ -n "$keep" ] || rm -rf "$tmp"
}
trap cleanup EXIT

xvfb_start 1920x1080x24 "$tmp" || { echo "live.sh: no X server" >&2; exit 1; }
xvfb_pid=$XVFB_PID
export DISPLAY="$XVFB_DISPLAY" SDL_VIDEODRIVER=x11
unset WAYLAND_DISPLAY

now_ns() { date +%s%N; }
# CPU time of a process in ns, all its threads (scheduler statistics).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

wid=
scale=1
# Starts the program with its statistics in $tmp/NAME.stats and waits for its window.
start_game() {
  local name=$1
  start_real_ns=$(now_ns)
  QUORVAN_STATS="$tmp/$name.stats" "$bin" --lang en >"$tmp/$name.log" 2>&1 &
  game_pid=$!
  wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "live.sh: the game window did not appear:" >&2; cat "$tmp/$name.log" >&2; exit 1; }
  local width
  width=$(xdotool getwindowgeometry "$wid" | awk '/Geometry:/ { split($2, a, "x"); print a[1] }')
  scale=$(( width / 640 ))
  [ "$scale" -ge 1 ] || scale=1
  echo "$start_real_ns" >"$tmp/$name.start"
}

# Ends the program as a stop signal would and keeps its peak resident memory (kB).
stop_game() {
  local name=$1
  awk '/^VmHWM/ { print $2 }' /proc/"$game_pid"/status >"$tmp/$name.hwm"
  kill -TERM "$game_pid"
  wait "$game_pid" || { echo "live.sh: the program failed:" >&2; cat "$tmp/$name.log" >&2; exit 1; }
  game_pid=
}

# Pointer to client coordinates (X, Y) of the game window.
point() { xdotool mousemove --window "$wid" $(( $1 * scale )) $(( $2 * scale )); }
# A key to the program. Without a window manager nothing gives the window the keyboard focus, so this
# does; a message box of the program takes keys through any of its windows.
key() { xdotool windowfocus "$wid" 2>/dev/null || true; xdotool key "$1"; }
click() { point "$1" "$2"; xdotool click 1; }

# Title screen to play: pick the first hero, answer its box, click the second screen, wait out the
# level caption.
start_play() {
  click 70 220
  sleep 0.5
  key Return
  sleep 0.5
  click 320 240
  sleep 3.5
  hold_left
}

# Steers the ship against the left edge. Any key taken by the game ends mouse steering, so this follows
# every key.
hold_left() { point 4 400; point 0 400; }

press() {
  local key=$1 count=${2:-1}
  for _ in $(seq "$count"); do key "$key"; hold_left; done
}

# Plays on for SECONDS, answering message boxes, and records the stretch as NAME: wall-clock start and
# end (ns) and the CPU time of the program and of the X server over it.
play_for() {
  local name=$1 seconds=$2
  local t0 c0 x0 t1 c1 x1 end
  t0=$(now_ns); c0=$(cpu_ns "$game_pid"); x0=$(cpu_ns "$xvfb_pid")
  end=$(( t0 + seconds * 1000000000 ))
  local turn=0
  while [ "$(now_ns)" -lt "$end" ]; do
    sleep 0.1
    # A lost life opens a box; Return answers it (and is ignored by the game otherwise). A new life
    # starts with the ship in the middle and not steered, so the pointer takes it back at once.
    turn=$(( turn + 1 ))
    [ $(( turn % 5 )) -eq 0 ] && key Return
    hold_left
  done
  t1=$(now_ns); c1=$(cpu_ns "$game_pid"); x1=$(cpu_ns "$xvfb_pid")
  echo "$t0 $t1 $c0 $c1 $x0 $x1" >"$tmp/$name.span"
}

# Waits on the idle title screen and records the stretch as NAME, as play_for does.
idle_for() {
  local name=$1 seconds=$2
  local t0 c0 x0
  point 600 20
  t0=$(now_ns); c0=$(cpu_ns "$game_pid"); x0=$(cpu_ns "$xvfb_pid")
  sleep "$seconds"
  echo "$t0 $(now_ns) $c0 $(cpu_ns "$game_pid") $x0 $(cpu_ns "$xvfb_pid")" >"$tmp/$name.span"
}

# Frames and presents per second in play during stretch SPAN of run RUN at PERIOD ms.
# Prints: frames_per_s presents_per_s seconds_in_play
pacing() {
  local run=$1 span=$2 period=$3
  awk -v period="$period" -v start="$(cat "$tmp/$run.start")" -v span="$(cat "$tmp/$span.span")" '
    /^first_present_realtime_ns/ { first_ns = $2; next }
    /^first_present_after_start_ms/ { first_ms = $2; next }
    /^step_ms/ { step = $2; next }
    /^#/ { next }
    NF == 3 { t[n] = $1; paints[n] = $2; presents[n] = $3; n++ }
    END {
      split(span, s, " ")
      origin_ns = first_ns - first_ms * 1000000      # wall clock of loop time 0
      from = (s[1] - origin_ns) / 1000000; to = (s[2] - origin_ns) / 1000000
      per = int((10 * period + step - 1) / step); if (per < 1) per = 1   # steps per window
      nominal = per * step / period
      w = 0
      for (i = 0; i < n; i += per) {
        if (t[i] < from || t[i] + per * step > to) continue
        f = 0; p = 0
        for (j = i; j < i + per && j < n; j++) { f += paints[j]; p += presents[j] }
        wf[w] = f; wp[w] = p; w++
      }
      frames = 0; pres = 0; used = 0
      for (k = 1; k + 1 < w; k++) {
        inplay = wf[k] >= nominal / 4 && wf[k - 1] >= nominal / 4 && wf[k + 1] >= nominal / 4
        if (inplay) { frames += wf[k]; pres += wp[k]; used++ }
      }
      if (used == 0) { print "0 0 0"; exit }
      secs = used * per * step / 1000
      printf "%.1f %.1f %.1f\n", frames / secs, pres / secs, secs
    }' "$tmp/$run.stats"
}

# CPU of the program over stretch SPAN, in percent of one core; with "x", of the X server.
cpu_percent() {
  awk -v which="${2:-}" '{ c = (which == "x") ? $6 - $5 : $4 - $3; printf "%.2f\n", 100 * c / ($2 - $1) }' "$tmp/$1.span"
}

verdict() { awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN { ok = (op == "<") ? v < g : v >= g; print ok ? "PASS" : "FAIL" }'; }

row() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4"; }

# Run 1: start-up, idle title screen, play at 100 ms.
start_game slow
sleep 1
idle_for title 10
start_play
play_for p100 10
stop_game slow

# Runs 2 to 5, one program each so that each starts with all its lives: 30, 10, 2 and 1 ms. At the
# short periods the formation reaches the ship within seconds; the lives and their captions follow, and
# play after the last life has gone is over, so these runs are longer.
play_at() {
  local period=$1 seconds=$2
  start_game "r$period"
  sleep 1
  start_play
  press l
  [ "$period" -lt 30 ] && press minus $(( 30 - period ))
  sleep 0.3
  play_for "p$period" "$seconds"
  stop_game "r$period"
}
play_at 30 8
play_at 10 10
play_at 2 15
play_at 1 15

startup_ms=$(awk -v start="$(cat "$tmp/slow.start")" '/^first_present_realtime_ns/ { printf "%.0f\n", ($2 - start) / 1000000 }' "$tmp/slow.stats")
row "start to first presented title screen" "$startup_ms ms" "< 250 ms" "$(verdict "$startup_ms" "<" 250)"
cpu=$(cpu_percent title)
row "CPU, idle title screen (10 s)" "$cpu %" "< 0.5 %" "$(verdict "$cpu" "<" 0.5)"

for measure in "p100 slow 100 97" "p30 r30 30 97" "p10 r10 10 97" "p2 r2 2 90" "p1 r1 1 80"; do
  set -- $measure
  span=$1 run=$2 period=$3 goal=$4
  read -r fps pps secs < <(pacing "$run" "$span" "$period")
  nominal=$(( 1000 / period ))
  percent=$(awk -v f="$fps" -v n="$nominal" 'BEGIN { printf "%.1f\n", 100 * f / n }')
  if [ "$secs" = 0 ]; then
    row "frames at $period ms" "no stretch of play measured" ">= $goal % of $nominal/s" FAIL
    continue
  fi
  row "frames at $period ms ($secs s in play)" "$fps/s = $percent %" ">= $goal % of $nominal/s" "$(verdict "$percent" ">=" "$goal")"
  # Fewer pictures than frames are shown only when frames come faster than the display refreshes.
  if [ "$period" -le 10 ]; then
    row "pictures shown at $period ms" "$pps/s" ">= 30/s" "$(verdict "$pps" ">=" 30)"
  else
    row "pictures shown at $period ms" "$pps/s" "-" "-"
  fi
done

cpu=$(cpu_percent p100)
row "CPU, play at 100 ms (10 s)" "$cpu %" "< 3 %" "$(verdict "$cpu" "<" 3)"
read -r _ _ secs1 < <(pacing r1 p1 1)
row "CPU, play at 1 ms (15 s, $secs1 s of it in play)" "$(cpu_percent p1) %" "-" "-"
row "X server CPU, play at 1 ms (15 s)" "$(cpu_percent p1 x) %" "-" "-"
hwm=$(cat "$tmp"/*.hwm | sort -n | tail -n 1)
hwm_mb=$(awk -v k="$hwm" 'BEGIN { printf "%.1f\n", k / 1024 }')
row "peak resident memory" "$hwm_mb MB" "< 50 MB" "$(verdict "$hwm_mb" "<" 50)"
