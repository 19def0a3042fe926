#!/usr/bin/env bash
# Runs a command under a private Xvfb (scripts/xvfb.sh) and stops the server afterwards. With
# --wm NAME a window manager (openbox, fluxbox, icewm, xfwm4 or metacity) runs on the server too, started
# before the command and ready (it manages new windows: a probe window came and went) when the command
# starts; the command sees QUORVAN_TEST_WM set to its name (empty without one), and the server's process
# as XVFB_PID. Each --server-arg ARG goes to the server (e.g. -extension RENDER). With
# --server-user USER the server runs as that user, which takes root.
# Usage: scripts/xvfb-run-test.sh [--screen WxHxDEPTH] [--wm NAME] [--server-arg ARG]...
#                                 [--server-user USER] COMMAND [ARGS...]
# Exit status: the command's; 77 (skipped) when Xvfb or the window manager is not installed, or the
# server cannot run as USER; 1 when the server or the window manager fails to start.
set -euo pipefail
. "$(dirname "$0")/xvfb.sh"
screen=1024x768x24
wm=
server_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    --server-arg) server_args+=("$2"); shift 2 ;;
    --server-user) export XVFB_USER=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ -n "${XVFB_USER:-}" ]; then
  if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null 2>&1 || ! id "$XVFB_USER" >/dev/null 2>&1; then
    echo "SKIPPED: running the X server as $XVFB_USER takes root, setpriv and that user" >&2
    exit 77
  fi
fi
if [ $# -eq 0 ]; then
  echo "usage: xvfb-run-test.sh [--screen WxHxDEPTH] [--wm NAME] [--server-arg ARG]... [--server-user USER] COMMAND [ARGS...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (Debian package xvfb); this test needs a real X server" >&2
  exit 77
fi
case "$wm" in
  "") ;;
  openbox|fluxbox|icewm|xfwm4|metacity)
    need=("$wm" xprop xev xdotool)
    [ "$wm" = xfwm4 ] && need+=(dbus-run-session)
    for tool in "${need[@]}"; do
      if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed (Debian packages $wm, x11-utils, dbus-daemon); this test runs under $wm" >&2
        exit 77
      fi
    done ;;
  *) echo "xvfb-run-test: unknown window manager '$wm' (known: openbox, fluxbox, icewm, xfwm4, metacity)" >&2; exit 2 ;;
esac

tmp=$(mktemp -d)
wm_pid=
cleanup() {
  if [ -n "$wm_pid" ]; then
    kill -- -"$wm_pid" 2>/dev/null || kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  xvfb_stop
  rm -rf "$tmp"
}
trap cleanup EXIT
xvfb_start "$screen" "$tmp" ${server_args[@]+"${server_args[@]}"} || { echo "xvfb-run-test: no X server" >&2; exit 1; }

if [ -n "$wm" ]; then
  # The manager's own defaults (a home and configuration folder of its own, so nothing of the user's
  # applies), ready once its check window names it on the root window. xfwm4 keeps its settings behind
  # a session bus, which it gets of its own.
  mkdir -p "$tmp/config" "$tmp/wm-home"
  case "$wm" in
    openbox) wm_command=(openbox --sm-disable) ;;
    xfwm4) wm_command=(dbus-run-session xfwm4 --compositor=off --sm-client-disable) ;;
    metacity) wm_command=(metacity --sm-disable) ;;
    *) wm_command=("$wm") ;;
  esac
  # In a session of its own, so that what it starts (xfwm4's session bus) ends with it.
  DISPLAY="$XVFB_DISPLAY" HOME="$tmp/wm-home" XDG_CONFIG_HOME="$tmp/config" NO_AT_BRIDGE=1 \
    setsid "${wm_command[@]}" >"$tmp/wm.log" 2>&1 &
  wm_pid=$!
  ready=
  for _ in $(seq 100); do
    if DISPLAY="$XVFB_DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      ready=1
      break
    fi
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    echo "xvfb-run-test: $wm did not start:" >&2
    cat "$tmp/wm.log" >&2
    exit 1
  fi
  # Named on the root window, the manager may still be starting: a window mapped then is neither managed
  # nor mapped, and a program that waits for its window to be mapped waits for ever. A probe window (xev)
  # that is managed, and gone from the client list once closed, shows that it manages new windows;
  # a probe it missed is closed and another one tried.
  # The probe is looked for by its own window id: a manager may list windows of its own (fluxbox its
  # toolbar), and may list them only a moment after it names itself, so a count of the list would lie.
  listed() {
    local id
    for id in $(DISPLAY="$XVFB_DISPLAY" xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
      [ "$((id))" = "$1" ] && return 0
    done
    return 1
  }
  managed= probe=
  for _ in $(seq 5); do
    DISPLAY="$XVFB_DISPLAY" xev -name quorvan-wm-probe >/dev/null 2>&1 &
    probe_pid=$!
    for _ in $(seq 20); do
      probe=$(DISPLAY="$XVFB_DISPLAY" xdotool search --name '^quorvan-wm-probe$' 2>/dev/null | head -1) || true
      if [ -n "$probe" ] && listed "$probe"; then
        managed=1
        break
      fi
      sleep 0.1
    done
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    [ -n "$managed" ] && break
  done
  gone=
  for _ in $(seq 50); do
    if [ -n "$managed" ] && ! listed "$probe"; then
      gone=1
      break
    fi
    sleep 0.1
  done
  if [ -z "$managed" ] || [ -z "$gone" ]; then
    echo "xvfb-run-test: $wm does not manage new windows (five probe windows in 10 s):" >&2
    cat "$tmp/wm.log" >&2
    exit 1
  fi
fi

set +e
# A configuration folder of the command's own, empty: the game starts from no kept settings and keeps
# none of the user's.
mkdir -p "$tmp/command-config"
env -u WAYLAND_DISPLAY DISPLAY="$XVFB_DISPLAY" XVFB_PID="$XVFB_PID" SDL_VIDEODRIVER=x11 QUORVAN_TEST_WM="$wm" \
  XDG_CONFIG_HOME="$tmp/command-config" "$@"
rc=$?
set -e
exit $rc
