#!/usr/bin/env bash
# A desktop recording for the page to play: the program plays a short game in a real window (under
# scripts/xvfb-run-test.sh), driven by xdotool into play and through a few keys, recorded to FILE.
# The game ends with ctrl+q, or with SIGTERM when the third argument is "term" (the journal then ends
# as a program told to stop ends it).
# Usage: desktop_record.sh BUILD_DIR FILE [term]
set -euo pipefail
bin="$1/bin/quorvan" out=$2 how=${3:-ctrl+q}
err=$(mktemp)
pid=
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null; rm -f "$err"' EXIT
fail() {
  echo "desktop_record: $*" >&2
  exit 1
}
"$bin" --lang en --record "$out" >/dev/null 2>"$err" &
pid=$!
win=
for _ in $(seq 100); do
  win=$(xdotool search --name '^Quorvan$' 2>/dev/null | head -1) && [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program stopped before its window appeared: $(head -c 300 "$err")"
  sleep 0.1
done
[ -n "$win" ] || fail "the game window never appeared"
eval "$(xdotool getwindowgeometry --shell "$win")"
# Into play (a pilot, Return on its box, the second screen), then, once the level's caption is over,
# steering, firing and a pause, and a few more volleys (some five seconds of play).
xdotool mousemove $((X + 70)) $((Y + 220)) click 1 sleep 0.4 key Return sleep 0.3 mousemove $((X + 320)) $((Y + 240)) click 1
sleep 3.5
for k in Left space Right Right space p p space Left space Left space Right Right Right space Left space; do
  xdotool key "$k"
  sleep 0.3
done
if [ "$how" = term ]; then kill -TERM "$pid"; else xdotool key ctrl+q; fi
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end within 10 s of $how"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status: $(head -c 300 "$err")"
[ "$(tail -1 "$out" | cut -d' ' -f1)" = end ] || fail "$out has no end mark"
[ "$how" != term ] || [ "$(tail -3 "$out" | head -1)" = x ] || fail "$out does not end as a program told to stop"
echo "desktop_record: $(grep -c '^t ' "$out") turns recorded in $out"
