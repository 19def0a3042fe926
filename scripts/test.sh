#!/usr/bin/env bash
# Installs what is missing, checks the formatting, configures, builds and runs every test headless.
# Usage: scripts/test.sh [BUILD_DIR]   (default: build)
# The stages that share nothing run side by side (scripts/stages.sh): the package and the sanitizer
# build start at once beside the build; the suite, the web page and the live soak once the build is
# done; the fuzz targets run alone at the end. Each stage's output is shown whole when it ends, between a line that names it and
# one with its status and time; a failed stage fails the run, and a summary of the stages ends it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
mkdir -p "$build"
build=$(cd "$build" && pwd)
. "$top/scripts/packages.sh"
bash "$top/scripts/deps.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DEB_PACKAGES[@]}"

. "$top/scripts/stages.sh"
# A stage still running when this script ends early (a failed build, an interrupt) ends with it.
trap stage_stop_all EXIT
trap 'exit 130' INT TERM

stage format bash "$top/scripts/check-format.sh"

jobs=$(nproc)
# The stages that build beside the suite yield the processors to it (nice): the window tests time what
# they see on the wall clock, and a build at the same priority delayed a held key's first repeat there
# by 17 ms past its bound.
yield=(nice -n 10)
# The Debian package: built from a clean copy, checked by lintian, installed, its autopkgtest run, and
# removed again.
stage_start deb "${yield[@]}" bash "$top/scripts/deb.sh"
# The same suite under ASan and UBSan, then a short long-play soak in that sanitizer build.
sanitized() {
  "${yield[@]}" bash "$top/scripts/sanitize.sh" "$build-sanitize" &&
    QUORVAN_SANITIZE_BUILD="$build-sanitize" "${yield[@]}" bash "$top/scripts/soak.sh" 50000
}
stage_start sanitize sanitized

# Every option that decides what is built is given, so that a folder configured before with other
# values (scripts/play.sh turns the tests off) builds and runs the whole suite; a run that finds no
# test fails.
built() {
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_WERROR=ON -DQUORVAN_SANITIZE=OFF \
    -DQUORVAN_TESTS=ON -DQUORVAN_BENCH=ON -DQUORVAN_FUZZ=OFF -DQUORVAN_MEDIA=native >/dev/null &&
    cmake --build "$build" -j "$jobs"
}
stage build built

# The window tests run a few at a time beside the rest (the display slots of tests/CMakeLists.txt).
stage_start ctest bash -c 'cd "$1" && ctest --output-on-failure --no-tests=error -j "$2" --timeout 600' \
  ctest "$build" "$jobs"
# The game page in headless chromium (builds build-web/ beside the tree; installs what it lacks).
stage_start web "${yield[@]}" bash "$top/scripts/web-test.sh" "$build"
# The live soak: the installed program in a real window, played at random for two minutes with a fixed
# seed, so that a run can be repeated (scripts/soak-live.sh MINUTES SEED plays longer or other games),
# with its sound server and its X server stopped and continued at random moments.
stage_start soak-live env QUORVAN_BUILD="$build" bash "$top/scripts/soak-live.sh" --stall 2 11

status=0
stage_wait || status=1
# The fuzz targets for a minute each (all at once), in a build folder of their own beside $build, last
# and alone: a minute is a number of executions only on a machine the other stages leave free (beside
# the builds each target ran a quarter as many).
stage fuzz env QUORVAN_FUZZ_BUILD="$build-fuzz" bash "$top/scripts/fuzz.sh" 60 || status=1
stage_summary
exit $status
