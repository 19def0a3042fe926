#!/usr/bin/env bash
# The long-play soak: builds the project with ASan, UBSan and LeakSanitizer (the sanitizer build folder,
# shared with scripts/sanitize.sh) and lets the seeded random player play FRAMES play frames (default
# 200000). Any sanitizer report, broken game state or message box left open fails the run; the seed is
# printed first, and the same FRAMES and SEED replay the run exactly.
# Usage: scripts/soak.sh [FRAMES] [SEED]   (build folder: $QUORVAN_SANITIZE_BUILD, default build-sanitize)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-200000}
seed=${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
build=${QUORVAN_SANITIZE_BUILD:-"$top/build-sanitize"}
jobs=${QUORVAN_JOBS:-$(nproc)}

for n in "$frames" "$seed"; do
  if ! [[ "$n" =~ ^[0-9]+$ ]]; then
    echo "soak.sh: FRAMES and SEED must be whole numbers, got '$n'" >&2
    exit 2
  fi
done

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_WERROR=ON -DQUORVAN_SANITIZE=ON \
  -DQUORVAN_TESTS=ON -DQUORVAN_BENCH=OFF -DQUORVAN_FUZZ=OFF -DQUORVAN_MEDIA=native >/dev/null
cmake --build "$build" -j "$jobs" --target quorvan-soak >/dev/null

. "$top/scripts/sanitizer-env.sh"
start=$(date +%s)
status=0
"$build/bin/quorvan-soak" --frames "$frames" --seed "$seed" || status=$?
echo "soak: $(( $(date +%s) - start )) s of wall time, exit status $status"
if [ "$status" -ne 0 ]; then
  echo "soak.sh: FAILED; replay with: bash scripts/soak.sh $frames $seed" >&2
fi
exit $status
