#!/usr/bin/env bash
# Runs a command under a private Xvfb and stops the server afterwards. The server picks a free display
# number itself and reports it through a pipe, so runs in parallel never collide.
# Usage: scripts/xvfb-run-test.sh [--screen WxHxDEPTH] COMMAND [ARGS...]
# Exit status: the command's; 77 (skipped) when Xvfb is not installed; 1 when the server fails to start.
set -euo pipefail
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
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
mkfifo "$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$tmp/displayfd" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
# The read returns when the server has written its display number, or at end of file when it died.
if ! read -r -t 60 display <"$tmp/displayfd" || [ -z "$display" ]; then
  echo "xvfb-run-test: Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi

set +e
env -u WAYLAND_DISPLAY DISPLAY=":$display" SDL_VIDEODRIVER=x11 "$@"
rc=$?
set -e
exit $rc
