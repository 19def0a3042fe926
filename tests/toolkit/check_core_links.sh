#!/usr/bin/env bash
# Usage: check_core_links.sh TOOLKIT_LIBRARY MEDIA_LIBRARY
# The toolkit core links no SDL, image, font or display library and holds no backend: those live in the
# backends' own targets and in the media library. The media library needs no other toolkit code.
set -euo pipefail
core=$1 media=$2
failures=0
needed=$(readelf -d "$core" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if bad=$(grep -Ei 'sdl|fontconfig|freetype|png|x11|wayland' <<<"$needed"); then
  echo "FAIL: $core links $(echo $bad); expected only the media library and the C/C++ runtime"
  failures=$((failures + 1))
fi
if ! grep -qx 'libquorvan-media.so' <<<"$needed"; then
  echo "FAIL: $core does not link libquorvan-media.so (NEEDED: $(echo $needed))"
  failures=$((failures + 1))
fi
if backends=$(nm -DC --defined-only "$core" | grep -E 'HeadlessBackend|SdlBackend|CreateBackend'); then
  echo "FAIL: $core defines backend code:"
  echo "$backends" | head -5
  failures=$((failures + 1))
fi
if readelf -d "$media" | grep NEEDED | grep -q 'libquorvan-toolkit'; then
  echo "FAIL: $media links the toolkit core; the media library must stand alone"
  failures=$((failures + 1))
fi
echo "core NEEDED: $(echo $needed)"
[ "$failures" -eq 0 ]
