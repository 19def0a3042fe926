# The start the shell tests share: sourced after `set -u`, never run. Gives $work, a temporary folder
# removed at exit, and failures=0 with fail() (tree.sh's, which the test's own end counts).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
. "$(dirname "${BASH_SOURCE[0]}")/tree.sh"
