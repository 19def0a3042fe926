#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer in its own
# build folder and runs the whole test suite there. Any sanitizer report fails the test it happens in.
# Usage: scripts/sanitize.sh [BUILD_DIR]   (default: build-sanitize)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-sanitize"}
jobs=${QUORVAN_JOBS:-$(nproc)}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_WERROR=ON -DQUORVAN_SANITIZE=ON \
  -DQUORVAN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
# No core files from an aborting test; leaks fail the process that has them.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:disable_coredump=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Leaks that system libraries keep for the life of the process are not the project's (the list says
# which); a test that sets its own LSAN_OPTIONS keeps them.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/reliability/lsan.supp:print_suppressions=0}
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 900 -E '^sdl\.'
# The real-window tests: SDL opens the X11 client libraries itself and closes them again at its end, so
# what they keep for the life of the connection is reported as leaks of no module, which no suppression
# can name. These run with leak checking off; ASan and UBSan still watch every access.
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure -j "$jobs" --timeout 900 -R '^sdl\.'
