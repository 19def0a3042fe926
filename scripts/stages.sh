# The stages of a long run (scripts/test.sh), one after another or side by side; sourced.
#
#   stage NAME COMMAND...        runs COMMAND now, its output as it comes, between a line that names the
#                                stage and one with its status and wall time; returns COMMAND's status
#   stage_start NAME COMMAND...  starts COMMAND in the background (in a process group of its own), its
#                                output kept in a log until it ends
#   stage_wait                   waits for every stage started; as each one ends (in the order they end)
#                                prints its whole output between the same two lines; returns 1 when one
#                                of them failed, after naming each failed stage and its log again
#   stage_summary                prints each stage's status and time, and the total
# A stage started and not yet waited for when the caller exits is stopped with it (TERM to its group).
stage_logs=$(mktemp -d "${TMPDIR:-/tmp}/quorvan-stages.XXXXXX")
stage_began_all=$(date +%s)
stage_names=()
stage_results=()
declare -A stage_pid=() stage_began=()

stage_line() { printf '==== %s [%s s into the run]\n' "$*" "$(($(date +%s) - stage_began_all))"; }

# NAME STATUS SECONDS: the closing line, and the summary's entry.
stage_end() {
  local verdict=ok
  [ "$2" -eq 0 ] || verdict="FAILED (exit status $2)"
  stage_line "$1: $verdict in $3 s"
  stage_results+=("$(printf '%-14s %5s s  %s' "$1" "$3" "$verdict")")
}

stage() {
  local name=$1 began rc=0
  shift
  began=$(date +%s)
  stage_line "$name"
  "$@" || rc=$?
  stage_end "$name" "$rc" "$(($(date +%s) - began))"
  return "$rc"
}

stage_start() {
  local name=$1
  shift
  stage_line "$name: started in the background"
  stage_names+=("$name")
  stage_began[$name]=$(date +%s)
  # Its own process group (set -m), so that it can be stopped whole; it records its status and end.
  set -m
  (
    rc=0
    "$@" </dev/null >"$stage_logs/$name.log" 2>&1 || rc=$?
    echo "$rc $(date +%s)" >"$stage_logs/$name.end"
    exit "$rc"
  ) &
  stage_pid[$name]=$!
  set +m
}

stage_wait() {
  local failed=() name rc ended left pids
  while :; do
    left=() pids=()
    for name in "${stage_names[@]}"; do
      [ -n "${stage_pid[$name]:-}" ] && left+=("$name") && pids+=("${stage_pid[$name]}")
    done
    [ ${#left[@]} -gt 0 ] || break
    # Whichever ends first; the .end files say which have ended.
    wait -n "${pids[@]}" 2>/dev/null || true
    for name in "${left[@]}"; do
      [ -f "$stage_logs/$name.end" ] || continue
      wait "${stage_pid[$name]}" 2>/dev/null || true
      read -r rc ended <"$stage_logs/$name.end"
      stage_line "$name (output of the background stage)"
      cat "$stage_logs/$name.log"
      stage_end "$name" "$rc" "$((ended - stage_began[$name]))"
      [ "$rc" -eq 0 ] || failed+=("$name")
      stage_pid[$name]=
    done
  done
  stage_names=()
  if [ ${#failed[@]} -gt 0 ]; then
    for name in "${failed[@]}"; do
      echo "stage $name FAILED; its whole output is above, and in $stage_logs/$name.log" >&2
    done
    return 1
  fi
}

stage_summary() {
  local line
  echo "==== stages:"
  for line in "${stage_results[@]}"; do echo "  $line"; done
  echo "  total          $(($(date +%s) - stage_began_all)) s"
}

stage_stop_all() {
  local name
  for name in "${stage_names[@]}"; do
    [ -n "${stage_pid[$name]:-}" ] || continue
    kill -TERM -- "-${stage_pid[$name]}" 2>/dev/null &&
      echo "stage $name stopped unfinished; its output so far is in $stage_logs/$name.log" >&2
  done
  return 0
}
