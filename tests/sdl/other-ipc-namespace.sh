#!/usr/bin/env bash
# Runs COMMAND in an IPC namespace of its own, as a program in a container that shares only the display's
# socket with the desktop. The first shared memory segment it makes gets an id that a decoy segment of
# BYTES bytes (zeros) has in the X server's namespace, so that a server mapping segments by their id
# maps the decoy. Needs root (unshare, /proc/sys/kernel/shm_next_id): exit 77 (skipped) otherwise.
# Usage: tests/sdl/other-ipc-namespace.sh BYTES COMMAND [ARGS...]
set -euo pipefail
bytes=$1
shift
skip() { echo "SKIPPED: $1" >&2; exit 77; }
[ "$(id -u)" = 0 ] || skip "an IPC namespace of its own and a chosen segment id take root"
for tool in unshare ipcmk ipcrm; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (Debian package util-linux)"
done
[ -e /proc/sys/kernel/shm_next_id ] || skip "no /proc/sys/kernel/shm_next_id (a kernel without checkpoint and restore)"
unshare --ipc true 2>/dev/null || skip "this machine does not let a process have an IPC namespace of its own"

decoy=
cleanup() {
  [ -z "$decoy" ] || ipcrm -m "$decoy" 2>/dev/null || true
  echo -1 >/proc/sys/kernel/shm_next_id 2>/dev/null || true
}
trap cleanup EXIT
for id in 7301 7309 7317 7325 7333; do
  if (echo "$id" >/proc/sys/kernel/shm_next_id) 2>/dev/null && out=$(ipcmk -M "$bytes" -p 0600 2>/dev/null); then
    decoy=${out##*: }
    break
  fi
done
[ -n "$decoy" ] || skip "no decoy segment could be made with a chosen id"

status=0
unshare --ipc bash -c 'echo "$0" >/proc/sys/kernel/shm_next_id && exec "$@"' "$decoy" "$@" || status=$?
exit "$status"
