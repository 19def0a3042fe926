#!/usr/bin/env bash
# Runs a command under a private Xvfb (scripts/xvfb.sh) and stops the server afterwards.
# Usage: scripts/xvfb-run-test.sh [--screen WxHxDEPTH] COMMAND [ARGS...]
# Exit status: the command's; 77 (skipped) when Xvfb is not installed; 1 when the server fails to start.
set -euo pipefail
. "$(dirname "$0")/xvfb.sh"
screen=1024x768x24
if [ "${1:-}" = --screen ]; then
  screen=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: xvfb-run-test.sh [--screen WxHxDEPTH] COMMAND [ARGS...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (Debian package xvfb); this test needs a real X server" >&2
  exit 77
fi

tmp=$(mktemp -d)
cleanup() {
  xvfb_stop
  rm -rf "$tmp"
}
trap cleanup EXIT
xvfb_start "$screen" "$tmp" || { echo "xvfb-run-test: no X server" >&2; exit 1; }

set +e
env -u WAYLAND_DISPLAY DISPLAY="$XVFB_DISPLAY" SDL_VIDEODRIVER=x11 "$@"
rc=$?
set -e
exit $rc
