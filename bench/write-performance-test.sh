#!/usr/bin/env bash
# bench/write-performance.sh on small saved rows: the table goes between the marks and nothing else of
# the document changes; bad rows or a document without its marks give one line naming the file and
# line, exit 1, and leave the document as it was.
# Usage: bench/write-performance-test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
writer="$here/write-performance.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

begin='<!-- bench/report.sh writes from here -->'
end='<!-- bench/report.sh writes up to here -->'
tab=$'\t'

# A document with text on both sides of the marks and an old table between them.
make_doc() {
  printf '# Figures\n\nBefore the table.\n%s\n\nold stamp\n\n| old | table |\n%s\n\nAfter the table, with a | bar.\n' \
    "$begin" "$end" >"$1"
}

# --- The table is written between the marks, and only there -------------------------------------------
printf '%s\n' \
  "limit: fill 640x480${tab}54.2 us${tab}-${tab}-" \
  "" \
  "Sound: start to mixed output, median${tab}5.6 ms${tab}<= 30 ms${tab}PASS" \
  "start to first title screen${tab}33 ms (30|41)${tab}< 80 ms${tab}PASS" \
  "pictures shown at 1 ms, run 1${tab}48.0/s — 80 %${tab}>= 60/s${tab}FAIL" >"$work/rows.tsv"
make_doc "$work/doc.md"
chmod 600 "$work/doc.md"
if ! bash "$writer" --peer --started "4 January 2027, 01:53 UTC" "$work/rows.tsv" "$work/doc.md" 2>"$work/err"; then
  fail "good rows: exit $?, stderr: $(cat "$work/err")"
fi
[ -s "$work/err" ] && fail "good rows: stderr not empty: $(cat "$work/err")"
expected_table="| Measure | Value | Goal | Result |
|---|---|---|---|
| limit: fill 640x480 | 54.2 us | - | - |
| Sound: start to mixed output, median | 5.6 ms | <= 30 ms | PASS |
| start to first title screen | 33 ms (30\\|41) | < 80 ms | PASS |
| pictures shown at 1 ms, run 1 | 48.0/s — 80 % | >= 60/s | FAIL |

2 goals met, 1 missed."
got_table=$(sed -n '/^| Measure/,/goals met/p' "$work/doc.md")
[ "$got_table" = "$expected_table" ] || fail "table: expected
$expected_table
got
$got_table"
expected_outside="# Figures

Before the table.
$begin
$end

After the table, with a | bar."
got_outside=$(awk -v b="$begin" -v e="$end" '$0 == e { inside = 0 } !inside { print } $0 == b { inside = 1 }' "$work/doc.md")
[ "$got_outside" = "$expected_outside" ] || fail "outside the marks: expected
$expected_outside
got
$got_outside"
stamp=$(grep '^Measured' "$work/doc.md")
stamp_pattern='^Measured by `bash bench/report.sh --peer`, started 4 January 2027, 01:53 UTC, at commit [^,]+, on a machine with [0-9]+ cores'
[[ $stamp =~ $stamp_pattern ]] || fail "stamp: expected to match '$stamp_pattern', got '$stamp'"
[ "$(grep -c '^Measured' "$work/doc.md")" = 1 ] || fail "stamp: expected one line, got $(grep -c '^Measured' "$work/doc.md")"
[ "$(stat -c %a "$work/doc.md")" = 600 ] || fail "mode: expected 600, got $(stat -c %a "$work/doc.md")"

# Written again, the document is the same: the old table is replaced, never added to.
cp "$work/doc.md" "$work/once.md"
bash "$writer" --peer --started "4 January 2027, 01:53 UTC" "$work/rows.tsv" "$work/doc.md" ||
  fail "second write: exit $?"
cmp -s "$work/doc.md" "$work/once.md" || fail "second write: the document changed: $(diff "$work/once.md" "$work/doc.md")"

# Without --started the stamp has the time of writing; without --peer the plain command.
bash "$writer" "$work/rows.tsv" "$work/doc.md" || fail "default stamp: exit $?"
stamp=$(grep '^Measured' "$work/doc.md")
stamp_pattern="^Measured by \`bash bench/report.sh\`, started [0-9]{1,2} [A-Z][a-z]+ [0-9]{4}, [0-9]{2}:[0-9]{2} UTC, at commit [^,]+, on a machine with $(nproc) cores"
[[ $stamp =~ $stamp_pattern ]] || fail "default stamp: expected to match '$stamp_pattern', got '$stamp'"

# --- Refused: one line naming the file (and line), exit 1, the document untouched -------------------------
printf 'a%sb%sc%sPASS\n' "$tab" "$tab" "$tab" >"$work/good.tsv"
printf 'a%sb%sc%sPASS\nshort%sb%sPASS\n' "$tab" "$tab" "$tab" "$tab" "$tab" >"$work/three-fields.tsv"
printf 'a%sb%sc%sPASS\na%sb%sc%sd%sPASS\n' "$tab" "$tab" "$tab" "$tab" "$tab" "$tab" "$tab" >"$work/five-fields.tsv"
printf 'a%sb%sc%sPASS\n\na%sb%sc%sOK\n' "$tab" "$tab" "$tab" "$tab" "$tab" "$tab" >"$work/bad-result.tsv"
printf '\n\n' >"$work/empty.tsv"
make_doc "$work/base.md"
printf '# Figures\n%s\n' "$end" >"$work/no-begin.md"
printf '# Figures\n%s\n' "$begin" >"$work/no-end.md"
printf '%s\n%s\n%s\n' "$begin" "$begin" "$end" >"$work/two-begins.md"
printf '%s\n%s\n' "$end" "$begin" >"$work/end-first.md"
printf '%s\n%s\n%s\n%s\n' "$begin" "$end" "$begin" "$end" >"$work/two-tables.md"

# rows | document | what the error line must hold
cases="three-fields.tsv|base.md|three-fields.tsv:2: 3 tab-separated fields, expected 4
five-fields.tsv|base.md|five-fields.tsv:2: 5 tab-separated fields, expected 4
bad-result.tsv|base.md|bad-result.tsv:3: result \"OK\", expected PASS, FAIL or -
empty.tsv|base.md|empty.tsv: no figures in it
missing.tsv|base.md|missing.tsv: no such readable file
good.tsv|missing.md|missing.md: no such readable file
good.tsv|no-begin.md|no-begin.md:2: an end mark without a begin mark before it
good.tsv|no-end.md|no-end.md: lacks the line $end
good.tsv|two-begins.md|two-begins.md:2: a second begin mark
good.tsv|end-first.md|end-first.md:1: an end mark without a begin mark before it
good.tsv|two-tables.md|two-tables.md:3: a second begin mark, or one after the end mark"
while IFS='|' read -r rows doc message; do
  [ -e "$work/$doc" ] && cp "$work/$doc" "$work/before"
  bash "$writer" "$work/$rows" "$work/$doc" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 1 ] || fail "$rows into $doc: expected exit 1, got $status"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$rows into $doc: expected one line on stderr, got: $(cat "$work/err")"
  grep -qF -- "$message" "$work/err" || fail "$rows into $doc: expected '$message' on stderr, got: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$rows into $doc: expected nothing on stdout, got: $(cat "$work/out")"
  if [ -e "$work/$doc" ]; then
    cmp -s "$work/before" "$work/$doc" || fail "$rows into $doc: the document changed"
  fi
  left=$(find "$work" -name "$doc.*")
  [ -z "$left" ] && continue
  fail "$rows into $doc: left behind: $left"
  rm -f $left
done <<<"$cases"

# A bad option is named.
bash "$writer" --start now "$work/good.tsv" "$work/base.md" 2>"$work/err"
status=$?
[ "$status" = 1 ] && grep -qF "unknown option '--start'" "$work/err" ||
  fail "bad option: expected exit 1 naming '--start', got $status: $(cat "$work/err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "write-performance: every check passed"
