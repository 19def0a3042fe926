#!/usr/bin/env bash
# Live-loop figures of the quorvan program: frame pacing at frame periods of 100, 30, 10, 2 and 1 ms,
# process CPU on the idle title screen and during play, time from start to the first presented title
# screen, and peak resident memory. Runs the program with the SDL backend under a private Xvfb
# (1920 x 1080, so the game shows at its automatic zoom of 2) and drives it with xdotool: a hero is
# picked, play starts, and level 1's speed keys set the period (L toggles 100 / 30 ms, minus takes 1 ms
# off). The program counts its paints and presents (QUORVAN_STATS, host/LoopStats.h).
#
# Usage: bench/live.sh BUILD_DIR [--peer]
# With --peer, Debian's xinv3d is then measured the same way on a server of its own, beside the figures.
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

build=${1:?usage: bench/live.sh BUILD_DIR [--peer]}
peer=0
[ "${2:-}" = --peer ] && peer=1
bin="$build/bin/quorvan"
[ -x "$bin" ] || { echo "live.sh: $bin is not built" >&2; exit 1; }
for tool in Xvfb xdotool awk; do
  command -v "$tool" >/dev/null 2>&1 || { echo "live.sh: $tool is missing (Debian packages xvfb, xdotool)" >&2; exit 1; }
done

# QUORVAN_LIVE_DIR=DIR keeps the statistics and logs of the runs there.
keep=${QUORVAN_LIVE_DIR:-}
if [ -n "$keep" ]; then mkdir -p "$keep"; tmp=$(cd "$keep" && pwd); else tmp=$(mktemp -d); fi
# A settings folder of the runs' own: a developer's kept settings (mute, volume, zoom, fullscreen) would
# change what is measured, and the runs keep none of theirs. Each start begins from no settings.
config=$(mktemp -d)
export XDG_CONFIG_HOME="$config"
game_pid=
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
  xvfb_stop
  rm -rf "$config"
  [ -n "$keep" ] || rm -rf "$tmp"
}
trap cleanup EXIT

xvfb_start 1920x1080x24 "$tmp" || { echo "live.sh: no X server" >&2; exit 1; }
xvfb_pid=$XVFB_PID
export DISPLAY="$XVFB_DISPLAY" SDL_VIDEODRIVER=x11
unset WAYLAND_DISPLAY

now_ns() { date +%s%N; }
# CPU time of a process in ns, all its threads, to the ns: the scheduler's figure of each thread as last
# seen (kept in $tmp/threads.PID), so that a thread that has ended since (the sound thread ends when the
# sound device closes for quiet) still counts with what it ran until it was last seen, at most one
# sample (0.1 s) of its time short. The process's own total in clock ticks would hold ended threads
# too, but it is rounded apart from its threads' ticks: the difference jumps by a tick (10 ms) from one
# sample to the next, several per cent of a core in a sample of 0.1 s.
cpu_ns() {
  local file tid ran
  for file in /proc/"$1"/task/*/schedstat; do
    tid=${file%/schedstat}; tid=${tid##*/}
    # A thread that ends meanwhile has no file any more: it counts as last seen.
    read -r ran _ 2>/dev/null <"$file" && echo "$tid $ran"
  done | awk -v state="$tmp/threads.$1" '
    BEGIN { while ((getline line < state) > 0) { split(line, f, " "); ns[f[1]] = f[2] } close(state) }
    { ns[$1] = $2 }
    END { s = 0; for (t in ns) { s += ns[t]; print t, ns[t] > state } printf "%.0f\n", s }'
}

wid=
scale=1
# Starts the program with its statistics in $tmp/NAME.stats and waits for its window.
start_game() {
  local name=$1
  rm -rf "$config/quorvan"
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

# Presses KEY COUNT times in one go (a few ms apart), so that the speed keys are all in before the
# formation can reach the ship and a box could take the rest of them.
press() {
  local key=$1 count=${2:-1}
  xdotool windowfocus "$wid" 2>/dev/null || true
  xdotool key --delay 4 --repeat "$count" --repeat-delay 4 "$key"
  hold_left
}

# Plays on for SECONDS, answering message boxes, and records the stretch as NAME: wall-clock start and
# end (ns) and the CPU time of the program and of the X server over it.
play_for() {
  local name=$1 seconds=$2
  local t0 c0 x0 t1 c1 x1 end
  # The input of the whole stretch goes to one xdotool process, as a script: one connection to the
  # X server instead of four new ones every tenth of a second, whose setting up and tearing down would
  # cost the server more than the game does. A lost life opens a box; Return answers it (and is ignored
  # by the game otherwise). A new life starts with the ship in the middle and not steered, so the
  # pointer takes it back at once. The other turns press Right, whose effect (the ship a step to the
  # right) the next frame shows: the program measures input to picture on these keys.
  local turn script="$tmp/$name.xdo"
  : >"$script"
  for turn in $(seq $(( seconds * 10 ))); do
    {
      echo "sleep 0.1"
      echo "windowfocus $wid"
      if [ $(( turn % 5 )) -eq 0 ]; then echo "key Return"; else echo "key Right"; fi
      echo "mousemove --window $wid $(( 4 * scale )) $(( 400 * scale ))"
      echo "mousemove --window $wid 0 $(( 400 * scale ))"
    } >>"$script"
  done
  t0=$(now_ns); c0=$(cpu_ns "$game_pid"); x0=$(cpu_ns "$xvfb_pid")
  end=$(( t0 + seconds * 1000000000 ))
  echo "$t0 $c0 $x0" >"$tmp/$name.cpu"
  xdotool "$script" 2>"$tmp/$name.xdo.err" &
  local input=$!
  while [ "$(now_ns)" -lt "$end" ]; do
    sleep 0.1
    echo "$(now_ns) $(cpu_ns "$game_pid") $(cpu_ns "$xvfb_pid")" >>"$tmp/$name.cpu"
  done
  t1=$(now_ns); c1=$(cpu_ns "$game_pid"); x1=$(cpu_ns "$xvfb_pid")
  if kill -0 "$input" 2>/dev/null; then
    kill "$input" 2>/dev/null || true
    wait "$input" 2>/dev/null || true
  elif ! wait "$input"; then
    echo "live.sh: the input of $name ended early: $(head -c 200 "$tmp/$name.xdo.err")" >&2
  fi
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
# Prints: frames_per_s presents_per_s seconds_in_play keys median_key_ms max_key_ms (the input to
# picture of the Right keys handled in play) cpu_percent x_server_cpu_percent (both over the CPU samples
# of the stretch that lie wholly in play, so that boxes and captions do not thin the figure)
pacing() {
  local run=$1 span=$2 period=$3
  awk -v period="$period" -v start="$(cat "$tmp/$run.start")" -v span="$(cat "$tmp/$span.span")" \
      -v samples="$tmp/$span.cpu" '
    /^first_present_realtime_ns/ { first_ns = $2; next }
    /^first_present_after_start_ms/ { first_ms = $2; next }
    /^step_ms/ { step = $2; next }
    /^#/ { next }
    /^key / { if ($3 == 1027) { kt[nk] = $2; kus[nk] = $4; nk++ } next }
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
        wf[w] = f; wp[w] = p; ws[w] = t[i]; w++
      }
      frames = 0; pres = 0; used = 0
      for (k = 1; k + 1 < w; k++) {
        inplay = wf[k] >= nominal / 4 && wf[k - 1] >= nominal / 4 && wf[k + 1] >= nominal / 4
        if (inplay) { frames += wf[k]; pres += wp[k]; used++; wfrom[used] = ws[k]; wto[used] = ws[k] + per * step }
      }
      if (used == 0) { print "0 0 0 0 0 0 -1 -1"; exit }
      secs = used * per * step / 1000
      # Input to picture of the Right keys handled inside the windows of play.
      m = 0
      for (i = 0; i < nk; i++)
        for (u = 1; u <= used; u++)
          if (kt[i] >= wfrom[u] && kt[i] < wto[u]) { lat[m++] = kus[i] / 1000; break }
      for (i = 1; i < m; i++) { v = lat[i]; for (j = i - 1; j >= 0 && lat[j] > v; j--) lat[j + 1] = lat[j]; lat[j + 1] = v }
      med = m ? (m % 2 ? lat[int(m / 2)] : (lat[m / 2 - 1] + lat[m / 2]) / 2) : 0
      # CPU over the sample intervals inside the windows of play.
      ns = 0
      while ((getline line < samples) > 0) { split(line, fld, " "); st[ns] = (fld[1] - origin_ns) / 1000000; sc[ns] = fld[2]; sx[ns] = fld[3]; ns++ }
      dt = 0; dc = 0; dx = 0
      for (i = 0; i + 1 < ns; i++) {
        ok = 0
        for (u = 1; u <= used; u++)
          if (st[i] >= wfrom[u] && st[i + 1] <= wto[u]) { ok = 1; break }
        # Windows of play follow one another: an interval may span two of them.
        if (!ok) for (u = 1; u < used; u++)
          if (wto[u] == wfrom[u + 1] && st[i] >= wfrom[u] && st[i + 1] <= wto[u + 1]) { ok = 1; break }
        if (ok) { dt += st[i + 1] - st[i]; dc += sc[i + 1] - sc[i]; dx += sx[i + 1] - sx[i] }
      }
      cpu = dt > 0 ? 100 * dc / (dt * 1000000) : -1; cpux = dt > 0 ? 100 * dx / (dt * 1000000) : -1
      printf "%.1f %.1f %.1f %d %.1f %.1f %.2f %.2f\n", frames / secs, pres / secs, secs, m, med, m ? lat[m - 1] : 0, cpu, cpux
    }' "$tmp/$run.stats"
}

# CPU of the program over stretch SPAN, in percent of one core; with "x", of the X server.
cpu_percent() {
  awk -v which="${2:-}" '{ c = (which == "x") ? $6 - $5 : $4 - $3; printf "%.2f\n", 100 * c / ($2 - $1) }' "$tmp/$1.span"
}

verdict() { awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN { ok = (op == "<") ? v < g : (op == "<=") ? v <= g : v >= g; print ok ? "PASS" : "FAIL" }'; }

row() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4"; }

# Run 1: start-up, idle title screen, play at 100 ms.
start_game slow
sleep 1
idle_for title 10
start_play
play_for p100 10
stop_game slow

# Then one program per period, so that each starts with all its lives: 30 and 10 ms once, 2 and 1 ms
# five times each (pacing must hold in every run). At the short periods the formation reaches the ship
# within seconds; the lives and their captions follow, and play after the last life has gone is over.
play_at() {
  local period=$1 seconds=$2 name=${3:-$1}
  start_game "r$name"
  sleep 1
  start_play
  press l
  [ "$period" -lt 30 ] && press minus $(( 30 - period ))
  sleep 0.3
  play_for "p$name" "$seconds"
  stop_game "r$name"
}
# At 1 and 2 ms a stretch of play can be too short to measure (a bomb takes the ship within a few
# tenths of a second, and the next lives start with the formation as low as it was): a run in which no
# play at all could be measured is made again, at most twice, and says so on standard error. A run that
# measured play is kept whatever it shows.
play_measured() {
  local period=$1 seconds=$2 name=${3:-$1} attempt secs
  for attempt in 1 2 3; do
    play_at "$period" "$seconds" "$name"
    read -r _ _ secs _ < <(pacing "r$name" "p$name" "$period")
    awk -v s="$secs" 'BEGIN { exit !(s > 0) }' && return 0
    echo "live.sh: no stretch of play measured in run $name (attempt $attempt of 3)" >&2
  done
}
play_measured 30 8
play_measured 10 10
# CPU at 30 ms varies from run to run as much as at 1 ms: four more runs there, among the others, for a
# median of five.
for i in 1 2 3 4 5; do
  play_measured 2 10 "2_$i"
  play_measured 1 10 "1_$i"
  if [ "$i" -gt 1 ]; then play_measured 30 8 "30_$i"; fi
done

# Start-up varies with what else the machine does: the median over every start of the script (a dozen),
# with the fastest and slowest beside it.
for stats in "$tmp"/*.stats; do
  name=$(basename "$stats" .stats)
  [ -f "$tmp/$name.start" ] || continue
  awk -v start="$(cat "$tmp/$name.start")" '/^first_present_realtime_ns/ { printf "%.0f\n", ($2 - start) / 1000000 }' "$stats"
done | sort -n >"$tmp/startups"
starts=$(wc -l <"$tmp/startups")
[ "$starts" -gt 0 ] || { echo "live.sh: no start-up was measured" >&2; exit 1; }
startup_ms=$(awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' "$tmp/startups")
startup_range="$(head -n 1 "$tmp/startups")-$(tail -n 1 "$tmp/startups")"
row "start to first presented title screen (median of $starts)" "$startup_ms ms ($startup_range)" "< 80 ms" "$(verdict "$startup_ms" "<" 80)"
cpu=$(cpu_percent title)
row "CPU, idle title screen (10 s)" "$cpu % + X server $(cpu_percent title x) %" "< 0.5 %" "$(verdict "$cpu" "<" 0.5)"

# Input to picture may take one frame period and one display refresh.
latency_row() {
  local period=$1 keys=$2 med=$3 max=$4
  local goal=$(( period + 17 ))
  if [ "$keys" -eq 0 ]; then
    row "input to picture at $period ms" "no key measured in play" "<= $goal ms" FAIL
  else
    row "input to picture at $period ms ($keys keys)" "median $med ms, max $max ms" "max <= $goal ms" "$(verdict "$max" "<=" "$goal")"
  fi
}
for measure in "p100 slow 100 97" "p30 r30 30 97" "p10 r10 10 97" \
               "p2_1 r2_1 2 97" "p2_2 r2_2 2 97" "p2_3 r2_3 2 97" "p2_4 r2_4 2 97" "p2_5 r2_5 2 97" \
               "p1_1 r1_1 1 95" "p1_2 r1_2 1 95" "p1_3 r1_3 1 95" "p1_4 r1_4 1 95" "p1_5 r1_5 1 95"; do
  set -- $measure
  span=$1 run=$2 period=$3 goal=$4
  label="$period ms"
  case $run in r*_*) label="$period ms, run ${run#*_}" ;; esac
  read -r fps pps secs keys med max cpu cpux < <(pacing "$run" "$span" "$period")
  echo "$cpu $cpux" >"$tmp/$span.playcpu"
  nominal=$(( 1000 / period ))
  percent=$(awk -v f="$fps" -v n="$nominal" 'BEGIN { printf "%.1f\n", 100 * f / n }')
  if [ "$secs" = 0 ]; then
    row "frames at $label" "no stretch of play measured" ">= $goal % of $nominal/s" FAIL
    continue
  fi
  row "frames at $label ($secs s in play)" "$fps/s = $percent %" ">= $goal % of $nominal/s" "$(verdict "$percent" ">=" "$goal")"
  # Fewer pictures than frames are shown only when frames come faster than the display refreshes (60
  # a second): then every refresh is to show a new one. A stretch's edges fall between refreshes, so it
  # holds 60 a second of them to within one: one picture short over the stretch still passes.
  if [ "$period" -lt 16 ]; then
    read -r shown due < <(awk -v p="$pps" -v s="$secs" 'BEGIN { printf "%.0f %.0f\n", p * s, 60 * s }')
    row "pictures shown at $label" "$pps/s ($shown of $due refreshes)" ">= 60/s" \
      "$(verdict "$(( shown + 1 ))" ">=" "$due")"
  else
    row "pictures shown at $label" "$pps/s" "-" "-"
  fi
  case $run in slow|r10|r1_1) latency_row "$period" "$keys" "$med" "$max" ;; esac
done

# CPU in play: over the samples that lie wholly in play (see pacing).
play_cpu() { awk -v which="${2:-}" '{ print (which == "x") ? $2 : $1 }' "$tmp/$1.playcpu"; }
cpu_row() {
  local label=$1 value=$2 goal=$3 limit=$4
  if awk -v v="$value" 'BEGIN { exit !(v < 0) }'; then
    row "$label" "no CPU sample in play" "< $goal %" FAIL
  else
    row "$label" "$value %" "< $goal %" "$(verdict "$value" "<" "$limit")"
  fi
}
cpu_row "CPU, play at 100 ms (in play)" "$(play_cpu p100)" 3 3
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu1=$(for i in 1 2 3 4 5; do play_cpu "p1_$i"; done | median)
x1=$(for i in 1 2 3 4 5; do play_cpu "p1_$i" x; done | median)
cpu_row "CPU, play at 1 ms (in play, median of 5 runs)" "$cpu1" 5 5
cpu_row "X server CPU, play at 1 ms (in play, median of 5)" "$x1" 3 3
runs30="p30 p30_2 p30_3 p30_4 p30_5"
for span in $runs30; do
  if [ ! -f "$tmp/$span.playcpu" ]; then
    read -r _ _ _ _ _ _ cpu cpux < <(pacing "r${span#p}" "$span" 30)
    echo "$cpu $cpux" >"$tmp/$span.playcpu"
  fi
done
# A run without a CPU sample in play counts as -1, and any -1 fails the row.
totals30=$(for span in $runs30; do awk -v a="$(play_cpu $span)" -v b="$(play_cpu $span x)" 'BEGIN { printf "%.2f\n", (a < 0 || b < 0) ? -1 : a + b }'; done)
cpu30=$(echo "$totals30" | median)
lowest30=$(echo "$totals30" | sort -n | head -n 1)
cpu30p=$(for span in $runs30; do play_cpu $span; done | median)
cpu30x=$(for span in $runs30; do play_cpu $span x; done | median)
row "CPU + X server CPU, play at 30 ms (in play, median of 5)" "$cpu30 % ($cpu30p + $cpu30x)" "< 2 %" "$(awk -v v="$cpu30" -v l="$lowest30" 'BEGIN { print (l >= 0 && v < 2) ? "PASS" : "FAIL" }')"
hwm=$(cat "$tmp"/*.hwm | sort -n | tail -n 1)
# Judged on the kB, not on the rounded figure shown (19.96 MB shows as 20.0).
hwm_mb=$(awk -v k="$hwm" 'BEGIN { printf "%.2f\n", k / 1024 }')
row "peak resident memory (largest of every run)" "$hwm_mb MB" "< 20 MB" "$(verdict "$hwm" "<" 20480)"

[ "$peer" = 1 ] || exit 0

# The peer, Debian's xinv3d, on a server of its own with the same screen, driven by the same input.
# It has no options and no statistics of its own, so only what can be seen from outside is measured:
# its CPU and the X server's, and its peak memory.
xvfb_stop
xvfb_start 1920x1080x24 "$tmp" || { echo "live.sh: no X server for the peer" >&2; exit 1; }
xvfb_pid=$XVFB_PID
export DISPLAY="$XVFB_DISPLAY"
/usr/games/xinv3d >"$tmp/peer.log" 2>&1 &
game_pid=$!
wid=
for _ in $(seq 100); do
  wid=$(xdotool search --name "XInvaders" 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "live.sh: the peer's window did not appear:" >&2; cat "$tmp/peer.log" >&2; exit 1; }
scale=1
sleep 1
idle_for peer_title 10
key space
sleep 2
play_for peer_play 10
awk '/^VmHWM/ { print $2 }' /proc/"$game_pid"/status >"$tmp/peer.hwm"
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true
game_pid=

pt=$(cpu_percent peer_title); ptx=$(cpu_percent peer_title x)
pp=$(cpu_percent peer_play); ppx=$(cpu_percent peer_play x)
qt=$(cpu_percent title); qtx=$(cpu_percent title x)
qp=$(for i in 1 2 3 4 5; do awk -v a="$(play_cpu "p1_$i")" -v b="$(play_cpu "p1_$i" x)" 'BEGIN { print a + b }'; done | median)
row "peer xinv3d title screen: process + X server" "$pt % + $ptx %" "-" "-"
row "peer xinv3d play: process + X server" "$pp % + $ppx %" "-" "-"
row "peer xinv3d peak resident memory" "$(awk '{ printf "%.1f", $1 / 1024 }' "$tmp/peer.hwm") MB" "-" "-"
ratio() { awk -v p="$1" -v q="$2" 'BEGIN { if (q <= 0) print (p > 0) ? "inf" : "0"; else printf "%.0f\n", p / q }'; }
rt=$(ratio "$(awk -v a="$pt" -v b="$ptx" 'BEGIN { print a + b }')" "$(awk -v a="$qt" -v b="$qtx" 'BEGIN { print a + b }')")
rp=$(ratio "$(awk -v a="$pp" -v b="$ppx" 'BEGIN { print a + b }')" "$qp")
row "peer / quorvan CPU with X server, title screen" "$rt x ($qt % + $qtx % here)" ">= 20 x" "$( [ "$rt" = inf ] && echo PASS || verdict "$rt" ">=" 20)"
row "peer / quorvan CPU with X server, play (ours at 1 ms)" "$rp x ($qp % here)" ">= 20 x" "$( [ "$rp" = inf ] && echo PASS || verdict "$rp" ">=" 20)"
