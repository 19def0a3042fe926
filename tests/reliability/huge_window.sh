#!/usr/bin/env bash
# Without the RENDER extension (the picture is zoomed into the window's surface here), a window another
# client forces to a huge size (which no window manager bounds here) keeps the program's resident memory
# under 400 MB; past 40 million pixels it shows nothing and says so once, below that it shows the game,
# and back at 1024 x 768 it shows the game again. Run under scripts/xvfb-run-test.sh with
# --server-arg -extension --server-arg RENDER; paths of the build come in the environment.
set -u
. "$(dirname "$0")/lib.sh"
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0; }

if title_only=1 start_game "huge window"; then
  # size forced | most resident memory allowed (kB) | what the window shows meanwhile
  while IFS='|' read -r size limit shows; do
    [ -n "$size" ] || continue
    most=0
    timeout 10 xdotool windowsize "$win" ${size/x/ } || fail "$size: could not resize the window"
    for _ in $(seq 20); do
      r=$(rss)
      [ "$r" -le "$most" ] || most=$r
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || { fail "$size: the program ended"; break; }
    [ "$most" -le "$limit" ] || fail "$size: resident memory reached $most kB, expected at most $limit"
    said=$(grep -c 'shows nothing until it is smaller' "$work/stderr")
    if [ "$shows" = nothing ]; then
      [ "$said" -eq 1 ] || fail "$size: the window too large was said $said times, expected once"
    else
      [ "$said" -eq 0 ] || fail "$size: said to be too large: $(cat "$work/stderr")"
    fi
    timeout 10 xdotool windowsize "$win" 1024 768 || fail "$size: could not resize the window back"
    sleep 1.5
    colours=$(timeout 10 import -window "$win" -format '%k' info: 2>/dev/null)
    [ "${colours:-0}" -gt 8 ] ||
      fail "$size: back at 1024 x 768 the window shows ${colours:-no} colours, expected the title screen"
    echo "$size: resident memory at most $most kB; $colours colours back at 1024 x 768"
    # The line is said once a run: the next size starts from a clean log.
    : >"$work/stderr"
  done <<'CASES'
32000x32000|400000|nothing
16384x16384|400000|nothing
6000x6000|400000|the game
CASES
  stop_timed "huge window" TERM
fi
[ "$failures" -eq 0 ]
