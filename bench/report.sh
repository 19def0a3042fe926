#!/usr/bin/env bash
# The performance report: builds the program and the benchmark, measures the cost of a play frame
# against the memory limit (quorvan-bench), the time from a sound's start to the mixed output
# (quorvan-sound-latency) and the live loop under Xvfb (bench/live.sh), and prints
# every figure with its goal and PASS or FAIL. A run that measured everything writes its table into
# docs/performance.md (bench/write-performance.sh), with when and where it ran.
# Usage: bash bench/report.sh [--peer] [BUILD_DIR]   (default: build-perf in the source tree)
# With --peer, Debian's xinv3d (installed if missing) is measured in the same run, on its title screen
# and in play under the same input, each program on an X server of its own with the same screen.
# Exit status: 0 when every goal was met, 1 when one was missed, 2 when something could not be measured.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
peer=()
if [ "${1:-}" = --peer ]; then
  peer=(--peer)
  shift
  . "$root/scripts/packages.sh"
  bash "$root/scripts/deps.sh" "${PEER_PACKAGES[@]}" || { echo "report: cannot install ${PEER_PACKAGES[*]}" >&2; exit 2; }
fi
build=${1:-$root/build-perf}
started=$(LC_ALL=C date -u '+%-d %B %Y, %H:%M UTC')
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "Building in $build ..." >&2
cmake -S "$root" -B "$build" >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log" >&2; exit 2; }
cmake --build "$build" -j8 --target quorvan quorvan-bench quorvan-sound-latency >"$tmp/build.log" 2>&1 || { tail -n 40 "$tmp/build.log" >&2; exit 2; }

# One core for the whole benchmark, so that the frames and the limit share caches and clock.
pin=()
if command -v taskset >/dev/null 2>&1; then
  pin=(taskset -c "$(( $(nproc) - 1 ))")
fi
echo "Timing frames (quorvan-bench) ..." >&2
"${pin[@]}" "$build/bin/quorvan-bench" --benchmark_min_time=0.5 --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_color=false >"$tmp/bench.txt" 2>"$tmp/bench.err" ||
  { cat "$tmp/bench.err" "$tmp/bench.txt" >&2; exit 2; }
sed -n '/^Summary/,$p' "$tmp/bench.txt" | tail -n +2 >"$tmp/rows.txt"

echo "Timing sounds from start to mixed output (quorvan-sound-latency) ..." >&2
"$build/bin/quorvan-sound-latency" >>"$tmp/rows.txt" 2>"$tmp/latency.err" || { cat "$tmp/latency.err" >&2; exit 2; }

echo "Running the live loop under Xvfb (about six minutes) ..." >&2
bash "$root/bench/live.sh" "$build" "${peer[@]}" >>"$tmp/rows.txt" 2>"$tmp/live.err" || { cat "$tmp/live.err" >&2; exit 2; }

printf '\n%-52s %-26s %-20s %s\n' "Measure" "Value" "Goal" "Result"
printf '%-52s %-26s %-20s %s\n' "-------" "-----" "----" "------"
awk -F '\t' '{ printf "%-52s %-26s %-20s %s\n", $1, $2, $3, $4 }' "$tmp/rows.txt"
if [ -s "$tmp/live.err" ]; then
  echo
  echo "Notes from the live run:"
  sed 's/^/  /' "$tmp/live.err"
fi
bash "$root/bench/write-performance.sh" --started "$started" "${peer[@]}" "$tmp/rows.txt" ||
  { echo "report: docs/performance.md was not written" >&2; exit 2; }
echo >&2
echo "The table is in docs/performance.md." >&2
passed=$(awk -F '\t' '$4 == "PASS"' "$tmp/rows.txt" | wc -l)
failed=$(awk -F '\t' '$4 == "FAIL"' "$tmp/rows.txt" | wc -l)
echo
echo "$passed goals met, $failed missed."
[ "$failed" -eq 0 ]
