# The set-up every window test of this folder starts with; sourced first, after `set -u`, never run.
# Gives $here (this folder), $work (a temporary folder), failures=0 and fail() (tests/shell/tree.sh), a
# copy of the program's tree with the real plug-in in $work/tree, and the helpers of game.sh. At exit
# the game in $pid, when one runs, is killed, the commands given to at_exit run in their order, and
# $work is removed.
#   at_exit 'COMMAND'   runs COMMAND at exit too (expanded then: quote it)
here=$(dirname "$0")
work=$(mktemp -d)
pid=
failures=0
exit_commands=()
at_exit() { exit_commands+=("$1"); }
on_exit() {
  local c
  [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null
  for c in "${exit_commands[@]}"; do eval "$c"; done
  rm -rf "$work"
}
trap on_exit EXIT
. "$here/../shell/tree.sh"
. "$here/game.sh"
make_tree "$work/tree" real
