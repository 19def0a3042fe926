# A private PulseAudio server for the tests that stall one: a null sink (plays into nothing), a socket
# of its own, no session bus, never exiting when idle. Source it, then `start_pulse DIR`: sets
# $pulse_pid and exports PULSE_SERVER and SDL_AUDIODRIVER for the program; returns 1 when the server
# did not come up within 5 s. `stop_pulse` ends it. Needs pulseaudio (scripts/packages.sh).
start_pulse() {
  local dir=$1
  mkdir -p "$dir"
  HOME="$dir" XDG_RUNTIME_DIR="$dir" DBUS_SESSION_BUS_ADDRESS=disabled: \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    -L module-null-sink -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    >"$dir/log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 50); do
    [ -S "$dir/native" ] && break
    sleep 0.1
  done
  [ -S "$dir/native" ] || { echo "pulseaudio did not start: $(tail -3 "$dir/log")" >&2; return 1; }
  export PULSE_SERVER="unix:$dir/native" SDL_AUDIODRIVER=pulseaudio
}
stop_pulse() {
  [ -z "${pulse_pid:-}" ] && return 0
  kill -CONT "$pulse_pid" 2>/dev/null
  kill "$pulse_pid" 2>/dev/null
  wait "$pulse_pid" 2>/dev/null
  pulse_pid=
}
