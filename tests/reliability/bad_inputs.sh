#!/usr/bin/env bash
# The table of bad inputs, run against a copy of the program's tree. Every case must give exactly one
# line on stderr that names what is wrong, its exit status (never a signal, never a hang), no core file,
# and nothing written anywhere but the output folder: the case runs with its own home, temp and current
# folders inside a sandbox whose every file is listed before and after.
# Paths of the build come in the environment (see CMakeLists.txt).
set -u
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
box="$work/box"   # the sandbox: tree, packs, scripts, home, temp, current and output folders
tree="$box/tree"

. "$(dirname "$0")/../shell/tree.sh"

mkdir -p "$box/home" "$box/tmp" "$box/cwd" "$box/out" "$box/elsewhere"
make_tree "$tree" real
make_tree "$box/noplugin" none
make_tree "$box/nostart" "$QUORVAN_NOSTART_PLUGIN"
# Plug-ins cut short as an interrupted copy leaves them: inside the ELF header, in the middle of the
# loadable segments (the loader would fault on the missing pages), and just short of the whole file; and
# a file that is no library at all.
plugin_size=$(stat -c %s "$QUORVAN_PLUGIN")
load_end=0
while read -r _ offset _ _ filesz _; do
  end=$((offset + filesz))
  [ "$end" -le "$load_end" ] || load_end=$end
done < <(readelf -lW "$QUORVAN_PLUGIN" | grep '^ *LOAD')
[ "$load_end" -gt 0 ] || fail "cannot read the loadable segments of $QUORVAN_PLUGIN"
for cut in 40:40 load:$((load_end / 2)) most:$((plugin_size - 100)); do
  make_tree "$box/cut-${cut%%:*}" none
  head -c "${cut#*:}" "$QUORVAN_PLUGIN" >"$box/cut-${cut%%:*}/lib/quorvan/libquorvan.so"
done
make_tree "$box/textplugin" none
printf 'not a library\n' >"$box/textplugin/lib/quorvan/libquorvan.so"
printf 'wait 100\n' >"$box/ok.script"
printf 'wait 10\njump 1 2\n' >"$box/unknown.script"
printf 'wait soon\n' >"$box/badarg.script"
printf 'wait 10\nshot ../escaped.png\n' >"$box/dotdot.script"
printf 'wait 10\nshot link/escaped.png\n' >"$box/link.script"
printf 'wait 10\nshot /tmp/escaped.png\n' >"$box/absolute.script"
ln -s "$box/elsewhere" "$box/out/link"
# An output folder that cannot be made (a file stands there), for a script's shots and a replay's; the
# journal's header is all that is read before.
printf 'not a folder\n' >"$box/outfile"
printf 'wait 10\nshot a.png\n' >"$box/shot.script"
printf 'quorvan-journal 2\nbuild b\npack p\nlang en\ntext t\nclock 0\n' >"$box/header.journal"
# Terminal escapes in a script's name (a title change, a screen clear): every message about the script
# shows its name as \xNN, whether the script is missing, has a bad line, a bad shot name or fails at
# run time.
esc=$(printf '\033')
bel=$(printf '\007')
oscname="osc${esc}]0;PWNED${bel}"
printf 'bogus\n' >"$box/$oscname.script"
printf 'wait 10\nshot link/escaped.png\n' >"$box/${oscname}shot.script"
printf 'wait 10\nok\n' >"$box/${oscname}ok.script"

# Broken packs: a copy of the shipped one with one thing wrong.
pack() {
  local name=$1
  cp -r "$QUORVAN_PACK" "$box/packs/$name"
  echo "$box/packs/$name"
}
mkdir -p "$box/packs"
p=$(pack no-index) && rm "$p/pack.txt"
p=$(pack index-folder) && rm "$p/pack.txt" && mkdir "$p/pack.txt"
p=$(pack strings-folder) && rm "$p/strings.en.txt" && mkdir "$p/strings.en.txt"
printf 'not a folder\n' >"$box/packs/plain-file"
p=$(pack no-bitmap-id) && sed -i '/^bitmap 17016 /d' "$p/pack.txt"
p=$(pack no-text-id) && sed -i '/^7021 /d' "$p/strings.en.txt"
p=$(pack duplicate-id) && echo 'bitmap 17000 bomb.png' >>"$p/pack.txt"
p=$(pack bad-index-line) && echo 'bitmap 17040' >>"$p/pack.txt"
p=$(pack bad-escape) && sed -i 's/^7021 "\(.*\)"$/7021 "\1 \\t"/' "$p/strings.en.txt"
p=$(pack unquoted-text) && sed -i 's/^7021 .*/7021 Game over/' "$p/strings.en.txt"
p=$(pack not-utf8) && sed -i 's/^7021 .*/7021 "Game \xC3\x28over"/' "$p/strings.en.txt"
p=$(pack big-strings) && head -c 1100000 /dev/zero | tr '\0' '#' >>"$p/strings.en.txt"
p=$(pack missing-png) && rm "$p/bomb.png"
p=$(pack truncated-png) && head -c 60 "$QUORVAN_PACK/bomb.png" >"$p/bomb.png"
p=$(pack checksum-png) && printf '\xff' | dd of="$p/bomb.png" bs=1 seek=20 conv=notrunc status=none
p=$(pack not-png) && printf 'GIF89a' >"$p/bomb.png"
p=$(pack bad-pixels-png) && "$QUORVAN_DAMAGE_PNG" "$QUORVAN_PACK/bomb.png" "$p/bomb.png"
p=$(pack palette-overrun) && "$QUORVAN_DAMAGE_PNG" --palette "$p/bomb.png"
p=$(pack dotdot-ref) && sed -i 's/^bitmap 17016 .*/bitmap 17016 ..\/bomb.png/' "$p/pack.txt"
p=$(pack absolute-ref) && sed -i "s|^bitmap 17016 .*|bitmap 17016 $QUORVAN_PACK/bomb.png|" "$p/pack.txt"
p=$(pack link-outside) && rm "$p/bomb.png" && ln -s "$QUORVAN_PACK/bomb.png" "$p/bomb.png"
p=$(pack fifo-png) && rm "$p/bomb.png" && mkfifo "$p/bomb.png"
# Outside bytes in pack messages: a terminal escape as the kind of an index line, a NUL in an id, an
# escape in a strings file's id; each must be shown as \xNN, never raw, and must not cut the line short.
p=$(pack esc-kind) && printf '\033]0;owned\007 17040 bomb.png\n' >>"$p/pack.txt"
p=$(pack nul-id) && printf 'bitmap 17\000040 bomb.png\n' >>"$p/pack.txt"
p=$(pack esc-text-id) && printf '70\033[2J21 "Game over."\n' >>"$p/strings.en.txt"
# Line ends: an index that starts with a byte order mark (accepted, as in strings files), and an index
# and a strings file whose lines end in CR alone (named as such).
p=$(pack bom-index) && { printf '\357\273\277'; cat "$QUORVAN_PACK/pack.txt"; } >"$p/pack.txt"
p=$(pack cr-index) && tr '\n' '\r' <"$QUORVAN_PACK/pack.txt" >"$p/pack.txt"
p=$(pack cr-strings) && tr '\n' '\r' <"$QUORVAN_PACK/strings.en.txt" >"$p/strings.en.txt"
# Texts longer than their place shows (within the strings file's size limit): a story, a name, a label,
# a heading of 100,000 characters, a story of too many lines.
long_text() { head -c "$1" /dev/zero | tr '\0' "$2"; }
p=$(pack long-story) && sed -i "s/^7002 .*/7002 \"$(long_text 601 s)\"/" "$p/strings.en.txt"
p=$(pack long-name) && sed -i "s/^7008 .*/7008 \"$(long_text 25 n)\"/" "$p/strings.en.txt"
p=$(pack long-label) && sed -i "s/^7013 .*/7013 \"$(long_text 13 l)\"/" "$p/strings.en.txt"
p=$(pack long-heading) && sed -i "s/^7026 .*/7026 \"$(long_text 100000 h)\"/" "$p/strings.en.txt"
p=$(pack tall-story) && sed -i "s/^7002 .*/7002 \"$(printf 'line\\\\n%.0s' $(seq 12))\"/" "$p/strings.en.txt"

q=quorvan
packerr="^quorvan: broken resource pack $box/packs"
# name | exit status | stderr pattern (grep -E, the whole single line) | tree | arguments
cases=$(cat <<EOF
missing pack|1|$packerr/nowhere: .*cannot open the pack folder|tree|--resources $box/packs/nowhere --headless --script $box/ok.script
pack that is a file|1|$packerr/plain-file: .*not a folder|tree|--resources $box/packs/plain-file --headless --script $box/ok.script
pack without index|1|$packerr/no-index: .*pack.txt: the pack index is missing|tree|--resources $box/packs/no-index --headless --script $box/ok.script
unreadable index|1|$packerr/index-folder: .*pack.txt: the pack index is not a regular file|tree|--resources $box/packs/index-folder --headless --script $box/ok.script
unreadable strings file|1|$packerr/strings-folder: .*strings.en.txt: the strings file is not a regular file|tree|--resources $box/packs/strings-folder --headless --script $box/ok.script
pack without a bitmap id|1|$packerr/no-bitmap-id: .*pack.txt: no bitmap for a required id \(id 17016\)|tree|--resources $box/packs/no-bitmap-id --headless --script $box/ok.script
pack without a text id|1|$packerr/no-text-id: .*strings.en.txt: no text for a required id \(id 7021\)|tree|--resources $box/packs/no-text-id --headless --script $box/ok.script
duplicate bitmap id|1|$packerr/duplicate-id: .*pack.txt:[0-9]+: duplicate id.*\(id 17000\)|tree|--resources $box/packs/duplicate-id --headless --script $box/ok.script
index line that does not parse|1|$packerr/bad-index-line: .*pack.txt:[0-9]+: .*\(id 17040\)|tree|--resources $box/packs/bad-index-line --headless --script $box/ok.script
unknown escape in a text|1|$packerr/bad-escape: .*strings.en.txt:[0-9]+: unknown escape.*\(id 7021\)|tree|--resources $box/packs/bad-escape --headless --script $box/ok.script
text without quotes|1|$packerr/unquoted-text: .*strings.en.txt:[0-9]+: .*\(id 7021\)|tree|--resources $box/packs/unquoted-text --headless --script $box/ok.script
text that is not UTF-8|1|$packerr/not-utf8: .*strings.en.txt:[0-9]+: invalid UTF-8.*\(id 7021\)|tree|--resources $box/packs/not-utf8 --headless --script $box/ok.script
strings file over the limit|1|$packerr/big-strings: .*strings.en.txt: the strings file is too large|tree|--resources $box/packs/big-strings --headless --script $box/ok.script
missing picture|1|$packerr/missing-png: .*bomb.png is missing \(id 17016\)|tree|--resources $box/packs/missing-png --headless --script $box/ok.script
truncated picture|1|$packerr/truncated-png: .*bomb.png is truncated.*\(id 17016\)|tree|--resources $box/packs/truncated-png --headless --script $box/ok.script
picture with a bad checksum|1|$packerr/checksum-png: .*bomb.png is damaged.*\(id 17016\)|tree|--resources $box/packs/checksum-png --headless --script $box/ok.script
picture that is not a PNG|1|$packerr/not-png: .*bomb.png is not a PNG file.*\(id 17016\)|tree|--resources $box/packs/not-png --headless --script $box/ok.script
picture with broken pixel data|1|$packerr/bad-pixels-png: .*bomb.png cannot be decoded: .*\(id 17016\)|tree|--resources $box/packs/bad-pixels-png --headless --script $box/ok.script
picture with a pixel past its palette|1|$packerr/palette-overrun: .*bomb.png cannot be decoded: a pixel uses palette entry 5 of a palette of 2 colours \(id 17016\)$|tree|--resources $box/packs/palette-overrun --headless --script $box/ok.script
picture outside the pack by ..|1|$packerr/dotdot-ref: .*leaves the pack folder through '..' \(id 17016\)|tree|--resources $box/packs/dotdot-ref --headless --script $box/ok.script
picture by absolute path|1|$packerr/absolute-ref: .*absolute path.*\(id 17016\)|tree|--resources $box/packs/absolute-ref --headless --script $box/ok.script
picture that links outside|1|$packerr/link-outside: .*bomb.png is a link that points outside the pack folder.*\(id 17016\)|tree|--resources $box/packs/link-outside --headless --script $box/ok.script
picture that is a FIFO|1|$packerr/fifo-png: .*bomb.png is not a regular file \(id 17016\)|tree|--resources $box/packs/fifo-png --headless --script $box/ok.script
terminal escape as an index word|1|$packerr/esc-kind: .*pack.txt:[0-9]+: unknown entry "\\\\x1B\\]0;owned\\\\x07"; expected|tree|--resources $box/packs/esc-kind --headless --script $box/ok.script
NUL in an index id|1|$packerr/nul-id: .*pack.txt:[0-9]+: id "17\\\\x00040" is not a number$|tree|--resources $box/packs/nul-id --headless --script $box/ok.script
terminal escape in a text id|1|$packerr/esc-text-id: .*strings.en.txt:[0-9]+: id "70\\\\x1B\\[2J21" is not a number; expected ID "TEXT"$|tree|--resources $box/packs/esc-text-id --headless --script $box/ok.script
terminal escape in the pack folder's name|1|^quorvan: broken resource pack $box/packs/esc\\\\x1B\\[2Jdir: .*cannot open the pack folder|tree|--resources $box/packs/esc${esc}[2Jdir --headless --script $box/ok.script
index with CR line ends|1|$packerr/cr-index: .*pack.txt:1: the line ends in a carriage return alone \(CR, as old Mac editors write\); lines must end in LF or CR LF$|tree|--resources $box/packs/cr-index --headless --script $box/ok.script
strings file with CR line ends|1|$packerr/cr-strings: .*strings.en.txt:1: the line ends in a carriage return alone .*$|tree|--resources $box/packs/cr-strings --headless --script $box/ok.script
story too long|1|$packerr/long-story: .*strings.en.txt:[0-9]+: text too long for a pilot's story: 601 characters, at most 600 \(id 7002\)$|tree|--resources $box/packs/long-story --headless --script $box/ok.script
name too long|1|$packerr/long-name: .*strings.en.txt:[0-9]+: text too long for a pilot's name: 25 characters, at most 24 \(id 7008\)$|tree|--resources $box/packs/long-name --headless --script $box/ok.script
label too long|1|$packerr/long-label: .*strings.en.txt:[0-9]+: text too long for a status bar label: 13 characters, at most 12 \(id 7013\)$|tree|--resources $box/packs/long-label --headless --script $box/ok.script
heading of 100,000 characters|1|$packerr/long-heading: .*strings.en.txt:[0-9]+: text too long for the title screen heading: 100000 characters, at most 40 \(id 7026\)$|tree|--resources $box/packs/long-heading --headless --script $box/ok.script
story of too many lines|1|$packerr/tall-story: .*strings.en.txt:[0-9]+: text has too many lines for a pilot's story: 13, at most 12 \(id 7002\)$|tree|--resources $box/packs/tall-story --headless --script $box/ok.script
check of a pack with a long text|1|^quorvan: resource pack $box/packs/long-story \(en\): 1 problem\(s\)$|tree|--check-resources --resources $box/packs/long-story
check of a broken pack|1|^quorvan: resource pack $box/packs/missing-png \(en\): 1 problem\(s\)$|tree|--check-resources --resources $box/packs/missing-png
script with an unknown command|2|^$box/unknown.script:2: unknown command 'jump'|tree|--headless --script $box/unknown.script --out $box/out
script with a wrong argument|2|^$box/badarg.script:1: bad number 'soon' for wait MS|tree|--headless --script $box/badarg.script --out $box/out
shot that leaves by ..|2|^$box/dotdot.script:2: shot name '../escaped.png' leaves the output folder|tree|--headless --script $box/dotdot.script --out $box/out
shot that leaves by a link|2|^$box/link.script:2: shot name 'link/escaped.png' leaves the output folder through a symbolic link|tree|--headless --script $box/link.script --out $box/out
shot by absolute path|2|^$box/absolute.script:2: shot name '/tmp/escaped.png' is an absolute path|tree|--headless --script $box/absolute.script --out $box/out
--out that is a file, for a script|1|^quorvan: --out $box/outfile: cannot make the output folder: Not a directory$|tree|--headless --script $box/shot.script --out $box/outfile
--out that is a file, for a replay|1|^quorvan: --out $box/outfile: cannot make the output folder: Not a directory$|tree|--headless --replay $box/header.journal --out $box/outfile
missing script|2|^$box/none.script: cannot read the script|tree|--headless --script $box/none.script --out $box/out
script named with a terminal escape|2|^$box/osc\\\\x1B\\]0;PWNED\\\\x07\\.script:1: unknown command 'bogus'|tree|--headless --script $box/$oscname.script --out $box/out
missing script named with a terminal escape|2|^$box/no\\\\x1B\\[2Jsuch: cannot read the script$|tree|--headless --script $box/no${esc}[2Jsuch --out $box/out
bad shot name in a script named with an escape|2|^$box/osc\\\\x1B\\]0;PWNED\\\\x07shot\\.script:2: shot name 'link/escaped.png' leaves the output folder through a symbolic link$|tree|--headless --script $box/${oscname}shot.script --out $box/out
run-time error in a script named with an escape|2|^$box/osc\\\\x1B\\]0;PWNED\\\\x07ok\\.script:2: ok: no message box is running$|tree|--headless --script $box/${oscname}ok.script --out $box/out
unknown option|2|^quorvan: unknown option '--bogus' \(try --help\)$|tree|--bogus
option without its value|2|^quorvan: --lang needs an argument LANG \(try --help\)$|tree|--lang
language of 100,000 bytes|2|^quorvan: bad language '$(long_text 40 l)\.\.\.' for --lang .*\(try --help\)$|tree|--lang $(long_text 100000 l)
option of 100,000 bytes|2|^quorvan: unknown option '--$(long_text 38 o)\.\.\.' \(try --help\)$|tree|--$(long_text 99998 o)
pack folder of 100,000 bytes|1|^quorvan: resource pack /$(long_text 255 r)\.\.\. \(en\): 1 problem\(s\)$|tree|--check-resources --resources /$(long_text 99999 r)
no display|1|^quorvan: cannot open a window: .*run --headless --script FILE$|tree|NODISPLAY
missing plug-in|1|^quorvan: plug-in $box/noplugin/lib/quorvan/libquorvan.so not found|noplugin|--headless --script $box/ok.script --out $box/out
plug-in without StartQuorvan|1|^quorvan: plug-in $box/nostart/lib/quorvan/libquorvan.so lacks the export StartQuorvan$|nostart|--headless --script $box/ok.script --out $box/out
plug-in cut inside its headers|1|^quorvan: cannot load plug-in $box/cut-40/lib/quorvan/libquorvan.so: the file is cut short: .*reinstall it$|cut-40|--headless --script $box/ok.script --out $box/out
plug-in cut inside its segments|1|^quorvan: cannot load plug-in $box/cut-load/lib/quorvan/libquorvan.so: the file is cut short: .* of a file of [0-9]+ bytes; reinstall it$|cut-load|--headless --script $box/ok.script --out $box/out
plug-in missing its last bytes|1|^quorvan: cannot load plug-in $box/cut-most/lib/quorvan/libquorvan.so: the file is cut short: .*reinstall it$|cut-most|--version
plug-in that is a text file|1|^quorvan: cannot load plug-in $box/textplugin/lib/quorvan/libquorvan.so: not a shared library \(no ELF header\)$|textplugin|--headless --script $box/ok.script --out $box/out
plug-in without StartQuorvan, version|1|^quorvan: plug-in $box/nostart/lib/quorvan/libquorvan.so lacks the export StartQuorvan$|nostart|--version
EOF
)

# Every file of the sandbox but the output folder, with size and time: what a case must leave alone.
listing() {
  (cd "$box" && find . -path ./out -prune -o -printf '%p %y %s %T@\n' | sort)
}

checks=0
while IFS='|' read -r name status pattern which args; do
  [ -n "$name" ] || continue
  checks=$((checks + 1))
  rm -rf "$box/out"/* "$box/cwd"/* "$box/tmp"/* "$box/home"/*
  ln -s "$box/elsewhere" "$box/out/link"
  before=$(listing)
  envargs=(HOME="$box/home" TMPDIR="$box/tmp")
  if [ "$args" = NODISPLAY ]; then
    args=""
    envargs=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${envargs[@]}")
  fi
  # shellcheck disable=SC2086
  (cd "$box/cwd" && ulimit -c unlimited && exec timeout 60 env "${envargs[@]}" "$box/$which/bin/$q" $args) \
    </dev/null >"$work/stdout" 2>"$work/stderr"
  got=$?
  lines=$(wc -l <"$work/stderr")
  if [ "$got" -eq 124 ]; then
    fail "$name: still running after 60 s"
  elif [ "$got" -ge 128 ]; then
    fail "$name: killed by signal $((got - 128)); stderr: $(head -c 400 "$work/stderr")"
  elif [ "$got" -ne "$status" ]; then
    fail "$name: expected exit status $status, got $got; stderr: $(head -c 400 "$work/stderr")"
  fi
  if [ "$lines" -ne 1 ] || [ -n "$(tail -c 1 "$work/stderr")" ]; then
    fail "$name: expected one line on stderr, got $lines: $(head -c 600 "$work/stderr")"
  elif ! grep -Eq -- "$pattern" "$work/stderr"; then
    fail "$name: expected stderr matching '$pattern', got '$(cat "$work/stderr")'"
  fi
  if [ "$(LC_ALL=C tr -d '\n\040-\176' <"$work/stderr" | wc -c)" -ne 0 ]; then
    fail "$name: a raw control or non-ASCII byte reached stderr: $(od -c "$work/stderr" | head -3 | tr '\n' ' ')"
  fi
  after=$(listing)
  if [ "$before" != "$after" ]; then
    fail "$name: changed files outside the output folder: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -5 | tr '\n' ' ')"
  fi
  [ -z "$(ls -A "$box/elsewhere")" ] || fail "$name: wrote through the link out of the output folder"
  [ ! -e /tmp/escaped.png ] || fail "$name: wrote /tmp/escaped.png"
done <<<"$cases"

# Cases that need a setup of their own: a full disk, a closed or full standard output, links planted
# where the program writes, stop signals in the middle of a run. `expect` checks a run's exit status
# ($got) and its single line on stderr, as the table does.
expect() {
  local name=$1 status=$2 pattern=$3 lines
  checks=$((checks + 1))
  lines=$(wc -l <"$work/stderr")
  if [ "$got" -ne "$status" ]; then
    fail "$name: expected exit status $status, got $got; stderr: $(head -c 400 "$work/stderr")"
  elif [ "$status" -eq 0 ] && [ "$lines" -ne 0 ]; then
    fail "$name: expected nothing on stderr, got: $(head -c 400 "$work/stderr")"
  elif [ "$status" -ne 0 ] && { [ "$lines" -ne 1 ] || [ -n "$(tail -c 1 "$work/stderr")" ]; }; then
    fail "$name: expected one line on stderr, got $lines: $(head -c 600 "$work/stderr")"
  elif [ "$status" -ne 0 ] && ! grep -Eq -- "$pattern" "$work/stderr"; then
    fail "$name: expected stderr matching '$pattern', got '$(cat "$work/stderr")'"
  fi
}
# The program of the real tree with the sandbox's home and temp folders; the caller redirects.
quorvan() {
  (cd "$box/cwd" && exec timeout 60 env HOME="$box/home" TMPDIR="$box/tmp" "$tree/bin/$q" "$@")
}
# Files in the output folder that a finished or stopped write has left behind.
leftovers() {
  find "$box/out" -name '.quorvan-*' -o -name '*.tmp*' -o -type f -size 0
}
out_clean() {
  rm -rf "${box:?}/out" && mkdir "$box/out"
}

# Memory running out while the pack loads (an address space limit stands in for a small machine): eight
# pictures of 2048 x 2048, each 16 MiB unpacked, under a limit of 100 MB. The first that does not fit is
# named with the reason. Address sanitizer builds reserve more than the limit and skip this case.
if ! ldd "$QUORVAN_BIN" 2>/dev/null | grep -q libasan; then
  p=$(pack big-pictures)
  convert -size 2048x2048 xc:white -define png:color-type=2 "$box/big.png"
  for id in 17000 17001 17002 17003 17004 17005 17006 17007; do
    cp "$box/big.png" "$p/$(awk -v id=$id '$1 == "bitmap" && $2 == id {print $3}' "$p/pack.txt")"
  done
  (ulimit -v 100000 && quorvan --resources "$p" --headless --script "$box/ok.script") >"$work/stdout" 2>"$work/stderr"
  got=$?
  expect "pack that does not fit in memory" 1 \
    "^quorvan: broken resource pack $p: $p/pack.txt:[0-9]+: [a-z0-9-]+\.png cannot be (loaded|decoded): out of memory \(id 170[0-9][0-9]\) \(and [0-9]+ more; see --check-resources\)$"
fi

# A pack folder that can be entered but not listed (mode 711). Permissions bind root only through
# another user: as root the program runs as nobody from a tree that nobody can reach.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
  open_box=$(mktemp -d)
  chmod 755 "$open_box"
  make_tree "$open_box/tree" real
  cp -r "$QUORVAN_PACK" "$open_box/pack"
  chmod -R a+rX "$open_box"
  chmod 711 "$open_box/pack"
  (cd / && timeout 60 "${as_user[@]}" "$open_box/tree/bin/$q" --resources "$open_box/pack" --lang en \
    --headless --script /dev/null) >"$work/stdout" 2>"$work/stderr"
  got=$?
  expect "pack folder that cannot be listed" 1 \
    "^quorvan: broken resource pack $open_box/pack: $open_box/pack: cannot list the pack folder: Permission denied$"
  chmod 755 "$open_box/pack"
  rm -rf "$open_box"
fi

# An index that starts with a byte order mark is read as any other.
quorvan --check-resources --resources "$box/packs/bom-index" >"$work/stdout" 2>"$work/stderr"
got=$?
expect "index with a byte order mark" 0 ""
grep -q "is OK: " "$work/stdout" || fail "index with a byte order mark: stdout '$(head -c 300 "$work/stdout")'"

# Ids the game does not use: the check warns, naming the file, the line and the id, and passes.
p=$(pack unused-ids)
echo 'bitmap 17100 bomb.png' >>"$p/pack.txt"
echo '7100 "Never shown"' >>"$p/strings.en.txt"
echo 'sound 29999 rocket.wav' >>"$p/pack.txt"
quorvan --check-resources --resources "$p" >"$work/stdout" 2>"$work/stderr"
got=$?
expect "check of a pack with unused ids" 0 ""
grep -Eq "^$p/pack.txt:[0-9]+: warning: the game does not use this bitmap id \(id 17100\)$" "$work/stdout" &&
  grep -Eq "^$p/strings.en.txt:[0-9]+: warning: the game does not use this text id \(id 7100\)$" "$work/stdout" &&
  grep -Eq "^$p/pack.txt:[0-9]+: warning: the game does not play this sound id \(id 29999\)$" "$work/stdout" &&
  grep -q "is OK: .*, 3 warning(s)$" "$work/stdout" ||
  fail "check of a pack with unused ids: stdout '$(head -c 600 "$work/stdout")'"

# A full disk (the file size limit stands in for it): the earlier shot stays as it was, nothing is left
# behind, and the run fails naming the shot and the reason.
out_clean
printf 'wait 10\nshot good.png\n' >"$box/good.script"
quorvan --headless --script "$box/good.script" --out "$box/out" >"$work/stdout" 2>"$work/stderr"
got=$?
expect "first shot before the disk fills" 0 ""
cp "$box/out/good.png" "$work/good.png"
(trap '' XFSZ && ulimit -f 1 && quorvan --headless --script "$box/good.script" --out "$box/out") \
  >"$work/stdout" 2>"$work/stderr"
got=$?
expect "shot on a full disk" 1 "^$box/good.script:2: shot good.png: cannot write $box/out/good.png: File too large$"
cmp -s "$work/good.png" "$box/out/good.png" || fail "shot on a full disk: the earlier shot was replaced"
[ -z "$(leftovers)" ] || fail "shot on a full disk: left $(leftovers | tr '\n' ' ')"

# The log on standard output: a full device or a closed descriptor is a failed run.
quorvan --headless --script "$box/ok.script" >/dev/full 2>"$work/stderr"
got=$?
expect "log to a full device" 1 "^quorvan: cannot write the log to standard output: No space left on device$"
quorvan --headless --script "$box/ok.script" >&- 2>"$work/stderr"
got=$?
expect "log to a closed standard output" 1 "^quorvan: cannot write the log to standard output: Bad file descriptor$"
quorvan --check-resources >/dev/full 2>"$work/stderr"
got=$?
expect "pack check to a full device" 1 "^quorvan: cannot write to standard output: No space left on device$"
quorvan --help >&- 2>"$work/stderr"
got=$?
expect "help to a closed standard output" 1 "^quorvan: cannot write to standard output: Bad file descriptor$"

# Links planted at every name a predictable temporary file could have (the shot's name with a process
# id of the next few thousand), each to an empty file elsewhere: none is followed, the shot becomes a
# file of its own, and the links stay. Two commands make them all, so the ids stay ahead.
out_clean
next=$(sh -c 'echo $$')
names=()
for ((pid = next + 1; pid <= next + 2000; pid++)); do names+=("good.png.tmp-$pid"); done
(cd "$box/elsewhere" && touch "${names[@]}")
ln -s -t "$box/out" "${names[@]/#/$box/elsewhere/}"
quorvan --headless --script "$box/good.script" --out "$box/out" >"$work/stdout" 2>"$work/stderr"
got=$?
expect "shot beside planted links" 0 ""
[ -z "$(find "$box/elsewhere" -type f -size +0)" ] || fail "shot beside planted links: wrote through a link"
[ -f "$box/out/good.png" ] && [ ! -L "$box/out/good.png" ] ||
  fail "shot beside planted links: good.png is not a file of its own"
[ "$(find "$box/out" -type l | wc -l)" -eq 2000 ] || fail "shot beside planted links: the links changed"
rm -f "$box/elsewhere"/*

# Shot names as long as a file name may be: 255 bytes work, 256 are refused naming the shot.
out_clean
long=$(printf 'x%.0s' $(seq 251))
printf 'wait 10\nshot %s.png\n' "$long" >"$box/long.script"
quorvan --headless --script "$box/long.script" --out "$box/out" >"$work/stdout" 2>"$work/stderr"
got=$?
expect "shot name of 255 bytes" 0 ""
[ -s "$box/out/$long.png" ] || fail "shot name of 255 bytes: no shot written"
printf 'wait 10\nshot %sx.png\n' "$long" >"$box/long.script"
quorvan --headless --script "$box/long.script" --out "$box/out" >"$work/stdout" 2>"$work/stderr"
got=$?
expect "shot name of 256 bytes" 1 "^$box/long.script:2: shot ${long}x.png: cannot write $box/out/${long}x.png: File name too long$"
[ -z "$(leftovers)" ] || fail "shot name of 256 bytes: left $(leftovers | tr '\n' ' ')"

# Stop signals in the middle of a run of many shots: whatever moment they come, no temporary or empty
# file is left in the output folder.
{
  for i in $(seq 400); do printf 'shot s%d.png\nwait 1\n' "$i"; done
} >"$box/many.script"
for sig in TERM INT HUP; do
  for delay in 0.05 0.1 0.15 0.2 0.3 0.4 0.6 0.8; do
    out_clean
    checks=$((checks + 1))
    (cd "$box/cwd" && exec env HOME="$box/home" TMPDIR="$box/tmp" "$tree/bin/$q" --headless \
      --script "$box/many.script" --out "$box/out") >/dev/null 2>"$work/stderr" &
    pid=$!
    sleep "$delay"
    kill -s "$sig" "$pid" 2>/dev/null
    wait "$pid"
    [ -z "$(leftovers)" ] || fail "SIG$sig after $delay s: left $(leftovers | head -3 | tr '\n' ' ')"
  done
done

echo "bad inputs: $checks cases, $failures failures"
[ "$failures" -eq 0 ]
