#!/usr/bin/env bash
# Installs what is missing, builds Quorvan and starts it in a window.
# Usage: scripts/play.sh [quorvan options...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
. "$top/scripts/packages.sh"
bash "$top/scripts/deps.sh" "${BUILD_PACKAGES[@]}"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_TESTS=OFF -DQUORVAN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorvan
exec "$build/bin/quorvan" "$@"
