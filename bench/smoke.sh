#!/usr/bin/env bash
# Smoke run of a benchmark program: a very short run that must go through and print its summary. The
# summary's PASS and FAIL mean nothing after so short a run on a busy machine, so a missed goal (exit 1
# after the summary) passes here; a crash, an error before the summary or any other status fails.
# Usage: bench/smoke.sh PROGRAM [ARGS...]
set -uo pipefail
out=$("$@" --benchmark_min_time=0.001 --benchmark_color=false 2>&1)
status=$?
if ! grep -q 'Summary' <<<"$out"; then
  printf '%s\n' "$out" >&2
  echo "smoke: $1 printed no summary (exit $status)" >&2
  exit 1
fi
if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
  printf '%s\n' "$out" >&2
  echo "smoke: $1 ended with status $status" >&2
  exit 1
fi
echo "smoke: $(basename "$1") ran and printed its summary"
