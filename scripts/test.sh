#!/usr/bin/env bash
# Installs what is missing, checks the formatting, configures, builds and runs every test headless.
# Usage: scripts/test.sh [BUILD_DIR]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
. "$top/scripts/packages.sh"
bash "$top/scripts/deps.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DEB_PACKAGES[@]}"

bash "$top/scripts/check-format.sh"

jobs=$(nproc)
# Every option that decides what is built is given, so that a folder configured before with other
# values (scripts/play.sh turns the tests off) builds and runs the whole suite; a run that finds no
# test fails.
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_WERROR=ON -DQUORVAN_SANITIZE=OFF \
  -DQUORVAN_TESTS=ON -DQUORVAN_BENCH=ON -DQUORVAN_FUZZ=OFF -DQUORVAN_MEDIA=native >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 600

# The game page in headless chromium (builds build-web/ beside the tree; installs what it lacks).
bash "$top/scripts/web-test.sh" "$build"

# The Debian package: built from a clean copy, checked by lintian, installed, its autopkgtest run, and
# removed again.
bash "$top/scripts/deb.sh"

# The same suite under ASan and UBSan, the fuzz targets for a minute each (all at once), and a short
# long-play soak in the sanitizer build; each in build folders of their own beside $build.
here=$(pwd)
bash "$top/scripts/sanitize.sh" "$here-sanitize"
QUORVAN_FUZZ_BUILD="$here-fuzz" bash "$top/scripts/fuzz.sh" 60
QUORVAN_SANITIZE_BUILD="$here-sanitize" bash "$top/scripts/soak.sh" 50000
# The live soak: the installed program in a real window, played at random for two minutes with a fixed
# seed, so that a run can be repeated (scripts/soak-live.sh MINUTES SEED plays longer or other games),
# with its sound server and its X server stopped and continued at random moments.
QUORVAN_BUILD="$here" bash "$top/scripts/soak-live.sh" --stall 2 11
