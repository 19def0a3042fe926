#!/usr/bin/env bash
# Writes the performance report's figures into docs/performance.md: a line saying when, where and of
# which commit they were measured, the table of every figure with its goal and result, and the count of
# goals met. Only the part between the two marker lines of the document is replaced; the rest stays as
# it is. bench/report.sh calls this at the end of a run that measured everything.
# Usage: bench/write-performance.sh [--started TEXT] [--peer] ROWS [DOC]
#   ROWS        the report's figures, one a line: measure, value, goal, result (PASS, FAIL or -),
#               separated by tabs
#   DOC         the document to write into (default: docs/performance.md in the source tree)
#   --started   when the run began, as it is to be shown (default: now, in UTC)
#   --peer      the run measured the peer too (bench/report.sh --peer)
# Exit status: 0 when the document was written; 1 with one line on stderr (naming the file and line)
# when the rows or the document are not as described, and then the document is left untouched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
begin_mark='<!-- bench/report.sh writes from here -->'
end_mark='<!-- bench/report.sh writes up to here -->'

fail() {
  echo "write-performance: $*" >&2
  exit 1
}

started=
command='bash bench/report.sh'
while [ $# -gt 0 ]; do
  case $1 in
    --started)
      [ $# -ge 2 ] && [ -n "$2" ] || fail "--started needs a non-empty TEXT"
      started=$2
      shift 2
      ;;
    --peer)
      command='bash bench/report.sh --peer'
      shift
      ;;
    --help)
      sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
      exit 0
      ;;
    -*) fail "unknown option '$1' (see --help)" ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] && [ $# -le 2 ] || fail "usage: write-performance.sh [--started TEXT] [--peer] ROWS [DOC]"
rows=$1
doc=${2:-$root/docs/performance.md}
[ -f "$rows" ] && [ -r "$rows" ] || fail "$rows: no such readable file"
[ -f "$doc" ] && [ -r "$doc" ] || fail "$doc: no such readable file"
[ -n "$started" ] || started=$(LC_ALL=C date -u '+%-d %B %Y, %H:%M UTC')

# Where the figures came from: the commit of the tree, the processor, its cores and the kernel.
commit=$(git -C "$root" describe --always --dirty 2>/dev/null) || commit='a tree outside git'
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
machine="a machine with $(nproc) cores${cpu:+ ($cpu)}, Linux $(uname -r)"
virt=$(systemd-detect-virt 2>/dev/null) || virt=
if [ -n "$virt" ] && [ "$virt" != none ]; then
  machine="$machine, virtualised ($virt)"
fi

# The table, checked line by line: every row has its four fields and a result the report knows.
tmp=$(mktemp "${doc}.XXXXXX")
trap 'rm -f "$tmp" "$tmp.doc"' EXIT
LC_ALL=C awk -F '\t' -v file="$rows" '
  function cell(s) { gsub(/\|/, "\\|", s); return s }
  function refuse(msg) { printf "write-performance: %s\n", msg > "/dev/stderr"; bad = 1; exit 1 }
  /^[[:space:]]*$/ { next }
  NF != 4 { refuse(sprintf("%s:%d: %d tab-separated fields, expected 4 (measure, value, goal, result)", file, FNR, NF)) }
  $4 != "PASS" && $4 != "FAIL" && $4 != "-" { refuse(sprintf("%s:%d: result \"%s\", expected PASS, FAIL or -", file, FNR, $4)) }
  {
    body = body sprintf("| %s | %s | %s | %s |\n", cell($1), cell($2), cell($3), $4)
    met += $4 == "PASS"
    missed += $4 == "FAIL"
  }
  END {
    if (bad) exit 1
    if (body == "") refuse(file ": no figures in it")
    printf "| Measure | Value | Goal | Result |\n|---|---|---|---|\n%s\n%d goals met, %d missed.\n", body, met, missed
  }
' "$rows" >"$tmp" || exit 1

# The document: exactly one begin mark, then exactly one end mark after it; the table goes between them.
# (The stamp goes through the environment, where awk takes backslashes as they are.)
stamp="Measured by \`$command\`, started $started, at commit $commit, on $machine." \
  LC_ALL=C awk -v file="$doc" -v table="$tmp" -v b="$begin_mark" -v e="$end_mark" '
  BEGIN { stamp = ENVIRON["stamp"] }
  function refuse(msg) { printf "write-performance: %s\n", msg > "/dev/stderr"; bad = 1; exit 1 }
  $0 == b {
    if (nb++ || ne) refuse(sprintf("%s:%d: a second begin mark, or one after the end mark", file, FNR))
    out = out $0 "\n\n" stamp "\n\n"
    while ((getline line < table) > 0) out = out line "\n"
    out = out "\n"
    next
  }
  $0 == e { if (ne++ || !nb) refuse(sprintf("%s:%d: an end mark without a begin mark before it", file, FNR)) }
  nb && !ne { next }
  { out = out $0 "\n" }
  END {
    if (bad) exit 1
    if (!nb || !ne) refuse(sprintf("%s: lacks the line %s", file, nb ? e : b))
    printf "%s", out
  }
' "$doc" >"$tmp.doc" || exit 1
chmod --reference="$doc" "$tmp.doc"
mv "$tmp.doc" "$doc"
