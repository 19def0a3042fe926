#!/usr/bin/env bash
# The page's CPU beside the desktop game's, in one run: bench/live.sh measures the native program with
# its X server (Xvfb, 1920 x 1080, the SDL backend), then bench/web-cpu.mjs the page in headless
# chromium (all its processes together, 20 s a figure), both driven the same way (a key and the pointer
# every 100 ms). Goal: in play at 30 ms the browser at most 3 x the native program plus its X server.
# Prints one tab-separated line per figure: measure, value, goal, PASS / FAIL / -.
#
# Usage: bench/web-cpu.sh BUILD_DIR [--threads]   (a native build; the page is built by scripts/web.sh
# beside it). With --threads, where the browser's time went, per process type and thread, on stderr.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: bench/web-cpu.sh BUILD_DIR [--threads]}
shift
extra=()
[ "${1:-}" = --threads ] && extra=(--threads)
build=$(cd "$build" && pwd)
out=${QUORVAN_WEB_BUILD:-"$top/build-web"}
[ -d "$top/tests/web/node_modules/puppeteer-core" ] ||
  { echo "web-cpu.sh: puppeteer-core is not installed (run scripts/web-test.sh once)" >&2; exit 1; }
QUORVAN_WEB_BUILD="$out" QUORVAN_WEB_NATIVE_BUILD="$build" bash "$top/scripts/web.sh" >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
QUORVAN_LIVE_DIR="$tmp/native" bash "$top/bench/live.sh" "$build" >"$tmp/native.rows"
node "$top/bench/web-cpu.mjs" --site "$out/site" --seconds 20 "${extra[@]}" >"$tmp/web.rows"

# The native figures, process plus X server: the title's 10 s and play at 100 ms (run 1, as live.sh
# measures them), play at 30 ms (its median of five runs).
span_total() { awk '{ printf "%.2f\n", 100 * ($4 - $3 + $6 - $5) / ($2 - $1) }' "$tmp/native/$1.span"; }
native_title=$(span_total title)
native100=$(awk '{ printf "%.2f\n", $1 + $2 }' "$tmp/native/p100.playcpu")
native30=$(awk -F'\t' '/^CPU \+ X server CPU, play at 30 ms/ { split($2, a, " "); print a[1] }' "$tmp/native.rows")
web() { awk -F'\t' -v n="$1" '$2 == n { print $3 }' "$tmp/web.rows"; }
web_title=$(web 'CPU, idle title screen')
web100=$(web 'CPU, play at 100 ms')
web30=$(web 'CPU, play at 30 ms')
frames=$(web 'animation frames on the idle title screen, per second')
web_paused=$(web 'CPU, paused')
paused_frames=$(web 'animation frames while paused, per second')
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "inf"; else printf "%.1f\n", a / b }'; }

row() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4"; }
row "CPU, idle title screen: browser / native + X" "$web_title % / $native_title %" "-" "-"
row "animation frames on the idle title screen" "$frames/s" "0/s" "$(awk -v f="$frames" 'BEGIN { print f == 0 ? "PASS" : "FAIL" }')"
row "CPU, paused (browser)" "$web_paused %" "-" "-"
row "animation frames while paused" "$paused_frames/s" "0/s" "$(awk -v f="$paused_frames" 'BEGIN { print f == 0 ? "PASS" : "FAIL" }')"
row "CPU, play at 100 ms: browser / native + X" "$web100 % / $native100 % = $(ratio "$web100" "$native100") x" "-" "-"
row "CPU, play at 30 ms: browser / native + X" "$web30 % / $native30 % = $(ratio "$web30" "$native30") x" "<= 3 x" \
  "$(awk -v a="$web30" -v b="$native30" 'BEGIN { print (b > 0 && a <= 3 * b) ? "PASS" : "FAIL" }')"
