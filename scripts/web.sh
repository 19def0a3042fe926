#!/usr/bin/env bash
# Builds the game as a web page into build-web/site/ (index.html, quorvan.js, quorvan.wasm,
# quorvan.data) and, with --serve, serves it on http://127.0.0.1:8000/ until interrupted.
# Usage: scripts/web.sh [--serve]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
serve=0
for arg in "$@"; do
  case $arg in
    --serve) serve=1 ;;
    -h|--help) sed -n '2,4s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument '$arg' (try --help)" >&2; exit 2 ;;
  esac
done

. "$top/scripts/packages.sh"
bash "$top/scripts/deps.sh" "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
# Debian's emcc runs its JavaScript optimiser on the system's node, which finds Debian's modules
# (acorn and friends) only here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

out=${QUORVAN_WEB_BUILD:-"$top/build-web"}
jobs=$(nproc)
# The resource pack is laid out by the native pack tool: in the native build named by
# QUORVAN_WEB_NATIVE_BUILD (the test command passes its own), else in one of the page's own.
native=${QUORVAN_WEB_NATIVE_BUILD:-}
[ -n "$native" ] && native=$(cd "$native" && pwd)
if [ -z "$native" ]; then
  native="$out/native"
  cmake -S "$top" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_TESTS=OFF -DQUORVAN_BENCH=OFF >/dev/null
fi
cmake --build "$native" -j "$jobs" --target quorvan-pack >/dev/null
pack="$native/share/quorvan/packs/default"

emcmake cmake -S "$top" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DQUORVAN_WERROR=ON \
  -DQUORVAN_WEB_PACK_DIR="$pack" -DQUORVAN_SITE_DIR="$out/site" >/dev/null 2>&1 ||
  { echo "web.sh: configuring the web build in $out/wasm failed" >&2; exit 1; }
cmake --build "$out/wasm" -j "$jobs" --target quorvan-web-page
echo "web.sh: the page is in $out/site" >&2

if [ "$serve" = 1 ]; then
  echo "Serving the game at http://127.0.0.1:8000/ (Ctrl+C stops)"
  cd "$out/site"
  exec python3 -m http.server 8000 --bind 127.0.0.1
fi
