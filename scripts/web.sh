#!/usr/bin/env bash
# Builds the game as a web page into build-web/site/ (index.html, quorvan.js, quorvan.wasm,
# quorvan.data, the page's style, manifest, icons and service worker, each with a gzipped NAME.gz
# beside it) and, with --serve, serves it on http://127.0.0.1:PORT/ (default 8000) until interrupted.
# Usage: scripts/web.sh [--serve] [--port N]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
serve=0
port=8000
while [ $# -gt 0 ]; do
  case $1 in
    --serve) serve=1 ;;
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number (1 to 65535)" >&2; exit 2; }
      [[ $2 =~ ^[0-9]{1,5}$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] ||
        { echo "web.sh: --port '$2' is no port number (1 to 65535)" >&2; exit 2; }
      port=$2; shift ;;
    -h|--help) sed -n '2,5s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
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
cmake --build "$native" -j "$jobs" --target quorvan-pack quorvan-packtool >/dev/null
pack="$native/share/quorvan/packs/default"

# The page's pack: the laid-out pack with its sounds as effect text (the page renders them at load, by
# the same synthesiser), and the font cut to the characters of its texts (checked against each of them).
webpack="$out/pack"
rm -rf "$webpack"
mkdir -p "$webpack"
cp "$pack"/* "$webpack/"
rm -f "$webpack"/*.wav
cp "$top"/resources/default/sound/*.sfx "$webpack/"
font="$out/font/DejaVuSans.ttf"
mkdir -p "$out/font"
/usr/bin/python3 "$top/tools/web/subset-font.py" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$webpack" "$font"

emcmake cmake -S "$top" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DQUORVAN_WERROR=ON \
  -DQUORVAN_WEB_PACK_DIR="$webpack" -DQUORVAN_WEB_FONT="$font" -DQUORVAN_SITE_DIR="$out/site" >/dev/null 2>&1 ||
  { echo "web.sh: configuring the web build in $out/wasm failed" >&2; exit 1; }
cmake --build "$out/wasm" -j "$jobs" --target quorvan-web-page
site="$out/site"

# The page's own files, its icons (the application icon's art, whole pixels) and the service worker,
# which caches every file under a name made from their digest.
cp "$top/host/web/site/page.css" "$top/host/web/site/manifest.webmanifest" "$site/"
for side in 48 192 512; do
  "$native/bin/quorvan-packtool" icon "$top/resources/icons/quorvan.art" "$site/icon-$side.png" "$side" >/dev/null
done
files=(index.html quorvan.js quorvan.wasm quorvan.data page.css manifest.webmanifest icon-48.png icon-192.png
  icon-512.png)
digest=$(cd "$site" && cat "${files[@]}" | sha256sum | cut -c1-16)
list="'./'"
for f in "${files[@]}"; do list="$list, '$f'"; done
sed -e "s|@DIGEST@|$digest|" -e "s|@FILES@|$list|" "$top/host/web/site/sw.js" >"$site/sw.js"
# Precompressed: NAME.gz beside each file but the PNGs (compressed already), for a server that sends it
# to browsers that take gzip (--serve's does).
rm -f "$site"/*.gz
for f in "$site"/*; do
  case $f in *.png) ;; *) gzip -9 -n -k -f "$f" ;; esac
done
echo "web.sh: the page is in $site" >&2

if [ "$serve" = 1 ]; then
  exec python3 "$top/scripts/web-serve.py" "$site" "$port"
fi
