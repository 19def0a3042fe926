#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in their own build folder and runs them all at
# once, SECONDS each (default 60), from the seed corpora in fuzz/corpus/. A crash, a leak, a timeout, an
# allocation above the cap or a broken check of a target fails the run; the input that did it is kept in
# BUILD/artifacts/TARGET/ and can be replayed with BUILD/bin/quorvan-fuzz-TARGET FILE.
# Usage: scripts/fuzz.sh [SECONDS]      (build folder: $QUORVAN_FUZZ_BUILD, default build-fuzz)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${QUORVAN_FUZZ_BUILD:-"$top/build-fuzz"}
jobs=${QUORVAN_JOBS:-8}
targets=(strings index png wav script)
rss_limit_mb=2048
malloc_limit_mb=256

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz.sh: SECONDS must be a positive whole number, got '$seconds'" >&2
  exit 2
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQUORVAN_SANITIZE=ON -DQUORVAN_FUZZ=ON -DQUORVAN_TESTS=OFF -DQUORVAN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target quorvan-fuzz >/dev/null

dict_of() {
  case "$1" in
    strings|index) echo "$top/fuzz/pack.dict" ;;
    script) echo "$top/fuzz/script.dict" ;;
    wav) echo "$top/fuzz/wav.dict" ;;
    *) echo "" ;;
  esac
}

. "$top/scripts/sanitizer-env.sh"
pids=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  art="$build/artifacts/$t"
  mkdir -p "$work" "$art"
  args=(-max_total_time="$seconds" -rss_limit_mb="$rss_limit_mb" -malloc_limit_mb="$malloc_limit_mb"
        -timeout=10 -max_len=65536 -print_final_stats=1 -artifact_prefix="$art/")
  dict=$(dict_of "$t")
  [ -n "$dict" ] && args+=(-dict="$dict")
  # New inputs go to the work corpus in the build folder; the seeds in the repository are only read.
  "$build/bin/quorvan-fuzz-$t" "${args[@]}" "$work" "$top/fuzz/corpus/$t" >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log="$build/fuzz-$t.log"
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(find "$build/corpus/$t" -type f | wc -l)
  printf 'fuzz %-8s %-6s %s s, %s executions (%s/s), corpus %s\n' "$t" "$status" "$seconds" "${runs:-?}" "${rate:-?}" "$corpus"
  if [ "$status" = FAILED ]; then
    grep -E 'ERROR|SUMMARY|fuzz check failed|Test unit written|==[0-9]+==' "$log" | head -20 >&2 || true
    echo "  full log: $log" >&2
  fi
done
exit $failed
