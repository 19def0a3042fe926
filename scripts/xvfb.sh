# Starts a private Xvfb; sourced by the scripts that need a real X server (scripts/xvfb-run-test.sh,
# bench/live.sh). The server picks a free display number itself and reports it through a pipe, so runs
# in parallel never collide.
#
#   xvfb_start WxHxDEPTH WORKDIR [ARG...]
#                                  starts the server (its log in WORKDIR/xvfb.log) with the server
#                                  arguments ARG (e.g. -extension RENDER), sets XVFB_PID and
#                                  XVFB_DISPLAY (":N"); returns 1 with the log on stderr when the
#                                  server did not come up within 60 s; as user XVFB_USER when set
#   xvfb_stop                      stops the server started by xvfb_start, if any; safe to call twice
XVFB_PID=
XVFB_DISPLAY=

# A private X server comes without a sound card. The programs run on it play their sounds into SDL's
# dummy audio driver, which takes them in real time and plays nothing, unless the caller chose a driver
# (the sound tests choose the disk driver, or one that is not there).
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

xvfb_start() {
  local screen=$1 dir=$2 display=
  shift 2
  rm -f "$dir/displayfd"
  mkfifo "$dir/displayfd"
  # XVFB_USER=NAME runs the server as that user (the caller being root): a server that cannot map the
  # clients' private shared memory.
  local run_as=()
  if [ -n "${XVFB_USER:-}" ]; then
    run_as=(setpriv --reuid="$XVFB_USER" --regid="$(id -g "$XVFB_USER")" --clear-groups)
    # The sockets' folder, made as root would make it, so that servers run as root later trust it.
    [ -d /tmp/.X11-unix ] || { mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; }
  fi
  ${run_as[@]+"${run_as[@]}"} Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  # The read returns when the server has written its display number, or at end of file when it died.
  if ! read -r -t 60 display <"$dir/displayfd" || [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    xvfb_stop
    return 1
  fi
  XVFB_DISPLAY=":$display"
}

xvfb_stop() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
