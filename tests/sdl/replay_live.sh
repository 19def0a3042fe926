#!/usr/bin/env bash
# Replays of a live game: the program records a game in a real window, played by a seeded random player
# through xdotool (keys of the game and its boxes, F11, pause, the speed keys, pointer moves and clicks),
# and then
#  - a headless playback reaches the same end (exit 0: every checksum matched) and its shots at the
#    journal's checksums are the live window's own pictures at those turns, byte for byte (at least ten);
#  - a playback in a window at eight times the pace matches too, in about an eighth of the time;
#  - a game stopped by SIGTERM plays back to the end its journal was given, every checksum matched;
#  - a journal of another build or pack, a broken one, one of the older format and one of a game killed
#    with SIGKILL are refused with one line and exit 1, the killed one after playing up to where it stops.
# Run under scripts/xvfb-run-test.sh (with or without --wm). Usage: replay_live.sh BUILD_DIR SECONDS SEED
set -euo pipefail
build=$1 seconds=$2 seed=$3
bin="$build/bin/quorvan"
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "replay_live: $*" >&2
  exit 1
}
step() { echo "replay_live: $*"; }

# Waits (at most 10 s) for the game window; sets win and the window's X Y.
find_window() {
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --name '^Quorvan$' 2>/dev/null | head -1) && [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$1: the program stopped before its window appeared: $(head -c 300 "$work/err")"
    sleep 0.1
  done
  [ -n "$win" ] || fail "$1: the game window never appeared"
  eval "$(xdotool getwindowgeometry --shell "$win")"
}

# Waits at most $2 seconds for the program to end; its exit status in status.
wait_end() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$1: the program did not end within $2 s"
  set +e
  wait "$pid"
  status=$?
  set -e
  pid=
}

# A seeded random player for $1 seconds over the game window.
play() {
  RANDOM=$seed
  local keys=(Left Right Left Right space space space Return Return p plus minus l F11 Escape)
  local until=$(($(date +%s) + $1))
  while [ "$(date +%s)" -lt "$until" ]; do
    case $((RANDOM % 10)) in
      0 | 1 | 2 | 3 | 4 | 5) xdotool key "${keys[RANDOM % ${#keys[@]}]}" ;;
      6 | 7) xdotool mousemove $((X + RANDOM % 640)) $((Y + RANDOM % 480)) ;;
      8) xdotool mousemove $((X + RANDOM % 640)) $((Y + RANDOM % 480)) click 1 ;;
      9) xdotool keydown Left sleep 0.3 keyup Left ;;
    esac
    sleep "0.0$((RANDOM % 9 + 1))"
  done
}

mkdir -p "$work/live" "$work/played"
QUORVAN_JOURNAL_SHOTS="$work/live" "$bin" --lang en --record "$work/game.journal" >"$work/out" 2>"$work/err" &
pid=$!
find_window record
# Into play at once (a pilot, Return on its box, the second screen), then the random player.
xdotool mousemove $((X + 70)) $((Y + 220)) click 1 sleep 0.4 key Return sleep 0.3 mousemove $((X + 320)) $((Y + 240)) click 1
play "$seconds"
xdotool key Return sleep 0.2 key Return sleep 0.2 key ctrl+q
wait_end record 10
[ "$status" -eq 0 ] || fail "record: exit status $status: $(head -c 300 "$work/err")"
[ ! -s "$work/err" ] || fail "record: wrote to stderr: $(head -c 300 "$work/err")"
turns=$(grep -c '^t ' "$work/game.journal")
sums=$(grep -c '^s ' "$work/game.journal")
step "recorded $turns turns, $sums checksums"
[ "$(tail -1 "$work/game.journal" | cut -d' ' -f1)" = end ] || fail "record: the journal has no end mark"

"$bin" --headless --replay "$work/game.journal" --out "$work/played" >"$work/log" 2>"$work/perr" ||
  fail "headless playback: exit $?: $(cat "$work/perr")"
[ "$(tail -1 "$work/log" | cut -d' ' -f2)" = end ] || fail "headless playback: its log does not end with 'end'"
same=0
for f in "$work"/live/*.png; do
  cmp -s "$f" "$work/played/$(basename "$f")" || fail "headless playback: $(basename "$f") differs from the live picture"
  same=$((same + 1))
done
[ "$same" -ge 10 ] || fail "headless playback: only $same pictures to compare (at least 10 wanted)"
step "headless playback: every checksum matched, $same live pictures equal to playback's"

recorded_ms=$(awk '/^t / { s += $2 } END { print s }' "$work/game.journal")
start=$(date +%s%N)
"$bin" --replay "$work/game.journal" >"$work/out" 2>"$work/err" &
pid=$!
find_window "paced playback"
xdotool key plus plus plus
wait_end "paced playback" $((seconds + 20))
[ "$status" -eq 0 ] || fail "paced playback: exit status $status: $(head -c 300 "$work/err")"
took_ms=$((($(date +%s%N) - start) / 1000000))
step "paced playback at 8 x: every checksum matched; $recorded_ms ms of play took $took_ms ms"
[ "$took_ms" -lt $((recorded_ms / 2 + 5000)) ] || fail "paced playback at 8 x took $took_ms ms for $recorded_ms ms"

# Journals that do not play: one line, exit 1 each.
sed 's/^build .*/build quorvan 0.0/' "$work/game.journal" >"$work/build.journal"
sed 's/^pack .*/pack 0000000000000000/' "$work/game.journal" >"$work/pack.journal"
printf 'quorvan-journal 2\nbuild x\n' >"$work/broken.journal"
sed '1s/.*/quorvan-journal 1/' "$work/game.journal" >"$work/old.journal"
while IFS='|' read -r file expected; do
  set +e
  "$bin" --headless --replay "$work/$file" >/dev/null 2>"$work/perr"
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$file: exit status $status, expected 1"
  [ "$(wc -l <"$work/perr")" -eq 1 ] || fail "$file: not one line: $(cat "$work/perr")"
  grep -q -- "$expected" "$work/perr" || fail "$file: '$(cat "$work/perr")' does not say '$expected'"
done <<'EOF'
build.journal|recorded by another build
pack.journal|recorded with another resource pack
broken.journal|broken.journal:2: the journal ends inside its header
old.journal|old.journal:1: a journal of the older format 1, which this program no longer plays
EOF
step "other build, other pack, a broken header, the older format: one line each, exit 1"

# A game stopped by SIGTERM ends its journal as the program was told to stop (the stop mark, the last
# checksum, the end) and plays back to that end, every checksum matched.
"$bin" --lang en --record "$work/stopped.journal" >"$work/out" 2>"$work/err" &
pid=$!
find_window stopped
xdotool mousemove $((X + 70)) $((Y + 220)) click 1 sleep 0.4 key Return sleep 0.3 mousemove $((X + 320)) $((Y + 240)) click 1
play 4
kill -TERM "$pid"
wait_end stopped 10
[ "$status" -eq 0 ] || fail "stopped: exit status $status after SIGTERM: $(head -c 300 "$work/err")"
[ "$(tail -3 "$work/stopped.journal" | cut -c1)" = "$(printf 'x\ns\ne')" ] ||
  fail "stopped: the journal does not end with the stop mark, a checksum and the end: $(tail -3 "$work/stopped.journal" | tr '\n' ';')"
"$bin" --headless --replay "$work/stopped.journal" >/dev/null 2>"$work/perr" ||
  fail "stopped: headless playback: exit $?: $(cat "$work/perr")"
step "stopped with SIGTERM after $(tail -1 "$work/stopped.journal" | cut -d' ' -f2) turns: played back to its end"

# A game killed in the middle plays back up to where its journal stops.
"$bin" --lang en --record "$work/killed.journal" >"$work/out" 2>"$work/err" &
pid=$!
find_window killed
xdotool mousemove $((X + 70)) $((Y + 220)) click 1 sleep 0.4 key Return sleep 0.3 mousemove $((X + 320)) $((Y + 240)) click 1
play 4
kill -9 "$pid"
wait_end killed 5
set +e
"$bin" --headless --replay "$work/killed.journal" >/dev/null 2>"$work/perr"
status=$?
set -e
[ "$status" -eq 1 ] || fail "killed: exit status $status, expected 1"
grep -q 'cut short' "$work/perr" || fail "killed: '$(cat "$work/perr")' does not say it was cut short"
# About five seconds were played; the journal reaches the disk at least once a second.
played=$(sed -n 's/.*: turn [0-9]* (\([0-9]*\) ms).*/\1/p' "$work/perr")
[ "${played:-0}" -ge 3000 ] || fail "killed: only ${played:-0} ms played before the cut: $(cat "$work/perr")"
step "killed with SIGKILL: $played ms played, then: $(cat "$work/perr")"
