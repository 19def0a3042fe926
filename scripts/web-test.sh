#!/usr/bin/env bash
# The game page in a real browser: builds the site (scripts/web.sh), takes the headless backend's shot
# of the title screen with the same pack, and runs tests/web/browser.mjs in Debian's chromium through
# puppeteer-core (pinned in tests/web/package-lock.json). Prints the page's figures.
# Then the replays between the page and the desktop program (tests/web/replay.mjs).
# Usage: scripts/web-test.sh [NATIVE_BUILD_DIR]   (default: build; must hold bin/quorvan)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-"$top/build"}
[ -d "$native" ] && native=$(cd "$native" && pwd)
out=${QUORVAN_WEB_BUILD:-"$top/build-web"}
. "$top/scripts/packages.sh"
bash "$top/scripts/deps.sh" "${WEB_PACKAGES[@]}" chromium imagemagick
# npm from Debian only where the machine has none (a node from elsewhere brings its own).
command -v npm >/dev/null 2>&1 || bash "$top/scripts/deps.sh" npm

[ -x "$native/bin/quorvan" ] || { echo "web-test: $native/bin/quorvan is missing (build it first)" >&2; exit 1; }
QUORVAN_WEB_BUILD="$out" QUORVAN_WEB_NATIVE_BUILD="$native" bash "$top/scripts/web.sh"

# puppeteer-core exactly as locked; it drives the installed chromium and downloads no browser.
stamp="$top/tests/web/node_modules/.quorvan-installed-lock"
if ! cmp -s "$top/tests/web/package-lock.json" "$stamp"; then
  (cd "$top/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$top/tests/web/package-lock.json" "$stamp"
fi

work="$out/test"
rm -rf "$work"
mkdir -p "$work"
"$native/bin/quorvan" --headless --script "$top/tests/web/title.script" --out "$work" --trace \
  --resources "$native/share/quorvan/packs/default" --lang en >"$work/title.log"
convert "$work/title.png" -depth 8 "rgb:$work/title.rgb"

for f in quorvan.wasm quorvan.js quorvan.data index.html; do
  printf 'figure\t%s\t%s bytes, %s gzipped\n' "$f" "$(stat -c %s "$out/site/$f")" \
    "$(gzip -9 -c "$out/site/$f" | wc -c)"
done
node "$top/tests/web/browser.mjs" --site "$out/site" --ref "$work/title.rgb" --trace "$work/title.log" \
  --out "$work/shots"

# Replays between the page and the desktop program: a desktop recording made in a window under Xvfb,
# and tests/web/replay.mjs.
# A second desktop recording ends with SIGTERM, as a program told to stop ends its journal.
bash "$top/scripts/xvfb-run-test.sh" bash "$top/tests/web/desktop_record.sh" "$native" "$work/desktop.journal"
bash "$top/scripts/xvfb-run-test.sh" bash "$top/tests/web/desktop_record.sh" "$native" "$work/stopped.journal" term
node "$top/tests/web/replay.mjs" --site "$out/site" --native "$native" --desktop "$work/desktop.journal" \
  --stopped "$work/stopped.journal" --out "$work/replay"
