#!/usr/bin/env bash
# The benchmark honours --benchmark_format: JSON and CSV on standard output stay whole, the summary of
# goals comes on standard error; console text is followed by the summary on standard output.
# Usage: check_formats.sh PROGRAM [FILTER RUN]   (default: quorvan-bench's limit run)
set -euo pipefail
bench=${1:?usage: check_formats.sh PROGRAM [FILTER RUN]}
filter=${2:-^limit/}
name=${3:-limit/fill_and_copy/manual_time}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run=("$bench" --benchmark_min_time=0.001 --benchmark_filter="$filter" --benchmark_color=false)
fail() { echo "check_formats: $*" >&2; exit 1; }

"${run[@]}" --benchmark_format=json >"$tmp/out" 2>"$tmp/err"
[ "$(head -c 1 "$tmp/out")" = "{" ] || fail "JSON output does not start with {: $(head -c 80 "$tmp/out")"
[ "$(tail -c 2 "$tmp/out" | head -c 1)" = "}" ] || fail "JSON output does not end with }"
grep -q "\"name\": \"$name\"" "$tmp/out" || fail "JSON output lacks the run $name"
! grep -q '^Summary' "$tmp/out" || fail "the summary went into the JSON output"
grep -q '^Summary' "$tmp/err" || fail "no summary on standard error after JSON"

"${run[@]}" --benchmark_format=csv >"$tmp/out" 2>"$tmp/err"
head -n 1 "$tmp/out" | grep -q '^name,iterations,' || fail "CSV output lacks its header: $(head -n 1 "$tmp/out")"
! grep -q '^Summary' "$tmp/out" || fail "the summary went into the CSV output"
grep -q '^Summary' "$tmp/err" || fail "no summary on standard error after CSV"

"${run[@]}" >"$tmp/out" 2>"$tmp/err"
grep -q "^$name" "$tmp/out" || fail "console output lacks the run $name"
grep -q '^Summary' "$tmp/out" || fail "no summary on standard output after the console text"
echo "check_formats: json, csv and console as asked"
