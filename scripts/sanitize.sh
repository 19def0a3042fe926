#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer in its own
# build folder and runs the whole test suite there. Any sanitizer report fails the test it happens in.
# Usage: scripts/sanitize.sh [BUILD_DIR]   (default: build-sanitize)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-sanitize"}
jobs=${QUORVAN_JOBS:-$(nproc)}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_WERROR=ON -DQUORVAN_SANITIZE=ON \
  -DQUORVAN_TESTS=ON -DQUORVAN_BENCH=OFF -DQUORVAN_FUZZ=OFF -DQUORVAN_MEDIA=native >/dev/null
cmake --build "$build" -j "$jobs"
# A test that sets its own LSAN_OPTIONS keeps them.
. "$top/scripts/sanitizer-env.sh"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900 -LE window
# The real-window tests: SDL opens the X11 client libraries itself and closes them again at its end, so
# what they keep for the life of the connection is reported as leaks of no module, which no suppression
# can name. These run with leak checking off; ASan and UBSan still watch every access.
# The window managers' twenty starts each (sdl.managers-game-*) are about the managers' timing, which a
# sanitized program's slower start bends; they run in the plain suite.
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900 -L window -E '^sdl\.managers-game-'
