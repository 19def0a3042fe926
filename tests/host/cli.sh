#!/usr/bin/env bash
# The quorvan program from the outside: options, errors, plug-in loading, languages, pack checks, script
# errors, the desktop files and a moved installation. Run by CTest as `cli.sh GROUP`, with the paths of
# the build in the environment (see CMakeLists.txt). Each group builds its own trees in a temp folder.
set -u
group=${1:?usage: cli.sh GROUP}
. "$(dirname "$0")/../shell/start.sh"
checks=0

# expect NAME STATUS STDOUT STDERR -- COMMAND...: runs the command (stdin closed) and compares its exit
# status and its whole stdout and stderr; a pattern starting with ~ is a grep -E pattern that stderr,
# exactly one line, must match.
expect() {
  local name=$1 status=$2 out=$3 err=$4
  shift 5
  checks=$((checks + 1))
  "$@" </dev/null >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$status" ] || fail "$name: expected exit status $status, got $got (stderr: $(head -c 300 "$work/err"))"
  if [ "$out" != "*" ] && [ "$(cat "$work/out")" != "$out" ]; then
    fail "$name: expected stdout '$out', got '$(head -c 500 "$work/out")'"
  fi
  if [ "${err:0:1}" = "~" ]; then
    local lines
    lines=$(wc -l <"$work/err")
    [ "$lines" -eq 1 ] || fail "$name: expected one line on stderr, got $lines: $(head -c 500 "$work/err")"
    grep -Eq -- "${err:1}" "$work/err" || fail "$name: expected stderr matching '${err:1}', got '$(cat "$work/err")'"
  elif [ "$err" != "*" ] && [ "$(cat "$work/err")" != "$err" ]; then
    fail "$name: expected stderr '$err', got '$(head -c 500 "$work/err")'"
  fi
}

write_script() {
  printf '%b' "$2" >"$1"
}

case $group in
options)
  expect "--help" 0 "*" "" -- "$QUORVAN_BIN" --help
  for opt in --help --version "--resources DIR" "--lang LANG" --check-resources --headless "--script FILE" \
             "--out DIR" --trace "--clock HH:MM:SS" "--scale N" --fullscreen; do
    grep -Eq "^  $opt  +[a-z]" "$work/out" || fail "--help: no line with a description for '$opt'"
  done
  # The usage lines at the top name every option of the list below them.
  sed -n '/^Options:/,/^$/p' "$work/out" | grep -Eo '^  --[a-z-]+' | while read -r opt; do
    sed '/^Options:/,$d' "$work/out" | grep -q -- "$opt\b" || echo "$opt"
  done >"$work/unnamed"
  [ ! -s "$work/unnamed" ] || fail "--help: the usage lines lack $(tr '\n' ' ' <"$work/unnamed")"
  while IFS='|' read -r why args; do
    # shellcheck disable=SC2086
    expect "$args" 2 "" "~^quorvan: $why \(try --help\)$" -- "$QUORVAN_BIN" $args
  done <<'EOF'
unknown option '--bogus'|--bogus
unexpected argument 'play'|play
--lang needs an argument LANG|--lang
--scale needs an argument N|--scale
bad factor 'big' for --scale \(0 to 16\)|--scale big
bad factor '99' for --scale \(0 to 16\)|--scale 99
bad language 'e/n' for --lang .*|--lang e/n
bad time '25:00:00' for --clock .*|--headless --script s --clock 25:00:00
--headless needs --script FILE or --replay FILE|--headless
--script needs --headless|--script s
--scale does not go with --headless|--headless --script s --scale 2
--fullscreen given twice|--fullscreen --fullscreen
EOF
  ;;

version)
  make_tree "$work/fake" fake
  expect "--version (fake plug-in)" 0 "*" "" -- "$work/fake/bin/quorvan" --version
  head -1 "$work/out" | grep -Eq '^quorvan [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version: first line '$(head -1 "$work/out")'"
  want="plug-in $work/fake/lib/quorvan/libquorvan.so: built Jan  2 2003 01:02:03, update 77, minor version z, build 12345"
  [ "$(sed -n 2p "$work/out")" = "$want" ] || fail "--version: expected '$want', got '$(sed -n 2p "$work/out")'"
  if [ -n "${QUORVAN_PLUGIN:-}" ]; then
    make_tree "$work/real" real
    expect "--version (game)" 0 "*" "" -- "$work/real/bin/quorvan" --version
    grep -q ": built Mar  9 2000 19:16:54, update 569, minor version a, build 4955$" "$work/out" ||
      fail "--version of the game: got '$(cat "$work/out")'"
  fi
  ;;

errors)
  write_script "$work/s.script" 'wait 100\n'
  make_tree "$work/none" none
  for args in --version "--headless --script $work/s.script"; do
    # shellcheck disable=SC2086
    expect "no plug-in: $args" 1 "" \
      "~^quorvan: plug-in $work/none/lib/quorvan/libquorvan.so not found: No such file or directory$" -- \
      "$work/none/bin/quorvan" $args
  done
  echo "not a library" >"$work/garbage.so"
  make_tree "$work/garbage" "$work/garbage.so"
  expect "plug-in not loadable" 1 "" "~^quorvan: cannot load plug-in $work/garbage/lib/quorvan/libquorvan.so: .+" -- \
    "$work/garbage/bin/quorvan" --version
  make_tree "$work/noversion" noversion
  for args in --version "--headless --script $work/s.script"; do
    # Nothing of the plug-in runs: the fake game would log its title.
    # shellcheck disable=SC2086
    expect "missing export: $args" 1 "" \
      "~^quorvan: plug-in $work/noversion/lib/quorvan/libquorvan.so lacks the export GetVersionInfo$" -- \
      "$work/noversion/bin/quorvan" $args
  done
  make_tree "$work/fake" fake
  mkdir "$work/emptypack"
  expect "empty pack" 1 "" "~^quorvan: broken resource pack $work/emptypack: .+ \(and [0-9]+ more; see --check-resources\)$" -- \
    "$work/fake/bin/quorvan" --resources "$work/emptypack" --headless --script "$work/s.script"
  cp -r "$QUORVAN_PACK" "$work/brokenpack"
  grep -v '^7014 ' "$QUORVAN_PACK/strings.en.txt" >"$work/brokenpack/strings.en.txt"
  expect "pack without text 7014" 1 "" "~^quorvan: broken resource pack $work/brokenpack: .*7014" -- \
    "$work/fake/bin/quorvan" --resources "$work/brokenpack" --lang en --headless --script "$work/s.script"
  expect "missing pack" 1 "" "~^quorvan: broken resource pack $work/nowhere: .+" -- \
    "$work/fake/bin/quorvan" --resources "$work/nowhere" --headless --script "$work/s.script"
  for display in unset ":1234"; do
    if [ "$display" = unset ]; then envargs=(-u DISPLAY); else envargs=(DISPLAY="$display"); fi
    expect "no display ($display)" 1 "" "~^quorvan: cannot open a window: .*run --headless --script FILE$" -- \
      env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${envargs[@]}" "$work/fake/bin/quorvan"
  done
  ;;

planted)
  # A libquorvan.so in the current folder and on LD_LIBRARY_PATH must never be loaded: the planted one
  # announces itself on stderr when loaded and has its own build stamp.
  make_tree "$work/fake" fake
  mkdir "$work/cwd" "$work/ldpath"
  cp "$QUORVAN_FAKE_PLUGINS/planted/libquorvan.so" "$work/cwd/"
  cp "$QUORVAN_FAKE_PLUGINS/planted/libquorvan.so" "$work/ldpath/"
  write_script "$work/s.script" 'wait 10\n'
  cd "$work/cwd" || exit 1
  expect "planted plug-in, --version" 0 "*" "" -- env LD_LIBRARY_PATH="$work/ldpath:." "$work/fake/bin/quorvan" --version
  grep -q "built Jan  2 2003" "$work/out" || fail "planted: the build stamp is not the tree's own: $(cat "$work/out")"
  expect "planted plug-in, headless" 0 $'0 title "Quorvan"\n10 end' "" -- \
    env LD_LIBRARY_PATH="$work/ldpath:." "$work/fake/bin/quorvan" --headless --script "$work/s.script"
  # The same planted library is loaded when the tree holds it: the check above can see a planted load.
  make_tree "$work/planted" planted
  expect "planted in the tree" 0 "*" "PLANTED PLUG-IN LOADED" -- "$work/planted/bin/quorvan" --version
  ;;

lang)
  make_tree "$work/fake" fake
  write_script "$work/s.script" 'wait 1\n'
  title_en=$(sed -n 's/^7001 "\(.*\)"$/\1/p' "$QUORVAN_PACK/strings.en.txt")
  title_de=$(sed -n 's/^7001 "\(.*\)"$/\1/p' "$QUORVAN_PACK/strings.de.txt")
  # The title text of the pack decides little (both are the game's name), so a language is told apart
  # by a text of its own: the fake game shows 7001, and a test pack gives German a distinct one.
  cp -r "$QUORVAN_PACK" "$work/pack"
  sed -i 's/^7001 .*/7001 "Deutsch"/' "$work/pack/strings.de.txt"
  # A region language without its base: pt_BR, but no pt.
  sed 's/^7001 .*/7001 "Brasil"/' "$work/pack/strings.en.txt" >"$work/pack/strings.pt_BR.txt"
  [ -n "$title_en" ] || fail "lang: no text 7001 in the English strings"
  while IFS='|' read -r envs args want; do
    # shellcheck disable=SC2086
    expect "lang: env $envs, args $args" 0 "0 title \"$want\""$'\n1 end' "" -- \
      env -u LC_ALL -u LC_MESSAGES -u LANG $envs "$work/fake/bin/quorvan" --resources "$work/pack" $args \
      --headless --script "$work/s.script"
  done <<EOF
LANG=de_DE.UTF-8||Deutsch
LC_ALL=de_DE.UTF-8 LANG=en_US||Deutsch
LC_MESSAGES=en_GB LANG=de_DE||$title_en
LANG=fr_FR.UTF-8||$title_en
LANG=C||$title_en
LANG=de_DE|--lang en|$title_en
LANG=en_US|--lang de|Deutsch
LANG=pt_BR.UTF-8||Brasil
LC_ALL=pt_BR LANG=de_DE||Brasil
|--lang pt_BR|Brasil
LANG=de_AT.UTF-8||Deutsch
LANG=de_DE@euro||Deutsch
|--lang de_CH|Deutsch
LANG=pt_PT.UTF-8||$title_en
LANG=POSIX|--lang pt_BR|Brasil
EOF
  expect "lang: --lang without strings" 2 "" \
    "~^quorvan: --lang fr: the resource pack $work/pack has no strings.fr.txt \(try --help\)$" -- \
    "$work/fake/bin/quorvan" --resources "$work/pack" --lang fr --headless --script "$work/s.script"
  expect "lang: --lang with neither region nor base" 2 "" \
    "~^quorvan: --lang fr_CA: the resource pack $work/pack has no strings.fr_CA.txt or strings.fr.txt \(try --help\)$" -- \
    "$work/fake/bin/quorvan" --resources "$work/pack" --lang fr_CA --headless --script "$work/s.script"
  # A malformed name is refused by the options, before any pack is looked at.
  expect "lang: malformed --lang" 2 "" "~^quorvan: bad language 'abcd' for --lang .* \(try --help\)$" -- \
    "$work/fake/bin/quorvan" --resources "$work/nowhere" --lang abcd --headless --script "$work/s.script"
  [ -n "$title_de" ] || fail "lang: no text 7001 in the German strings"
  ;;

check-resources)
  make_tree "$work/fake" fake
  for lang in en de; do
    expect "check-resources $lang" 0 "*" "" -- "$work/fake/bin/quorvan" --check-resources --lang $lang
    grep -Eq "^quorvan: resource pack $work/fake/share/quorvan/packs/default \($lang\) is OK: 26 texts, 33 bitmaps$" \
      "$work/out" || fail "check-resources $lang: got '$(cat "$work/out")'"
  done
  cp -r "$QUORVAN_PACK" "$work/broken"
  grep -v '^7014 \|^7020 ' "$QUORVAN_PACK/strings.en.txt" >"$work/broken/strings.en.txt"
  echo "bitmap 17000 ../outside.png" >>"$work/broken/pack.txt"
  expect "check-resources broken" 1 "*" "~^quorvan: resource pack $work/broken \(en\): [0-9]+ problem\(s\)$" -- \
    "$work/fake/bin/quorvan" --check-resources --resources "$work/broken" --lang en
  for id in 7014 7020 17000; do
    grep -q "$id" "$work/out" || fail "check-resources broken: no problem names id $id: $(cat "$work/out")"
  done
  [ "$(wc -l <"$work/out")" -ge 3 ] || fail "check-resources broken: expected every problem, got '$(cat "$work/out")'"
  ;;

script-errors)
  make_tree "$work/fake" fake
  mkdir -p "$work/shots" "$work/elsewhere"
  ln -s "$work/elsewhere" "$work/shots/escape"
  s="$work/bad.script"
  while IFS='|' read -r text message; do
    write_script "$s" "$text"
    expect "script '$text'" 2 "" "$s:$message" -- "$work/fake/bin/quorvan" --headless --script "$s" --out "$work/shots"
  done <<'EOF'
wait 10\nteleport 5 5\n|2: unknown command 'teleport' (wait, key, move, click, ok, shot, close)
wait 10 20\n|1: wait takes 1 argument (MS), got 2
# c\nclick 10\n|2: click takes 2 arguments (X Y), got 1
wait soon\n|1: bad number 'soon' for wait MS (0 to 3600000)
move 1 2.5\n|1: bad number '2.5' for move Y (-32767 to 32767)
key hyperspace\n|1: unknown key 'hyperspace' (left right up down space plus minus return escape, a letter, a digit)
shot ../x.png\n|1: shot name '../x.png' leaves the output folder through '..'
shot /tmp/x.png\n|1: shot name '/tmp/x.png' is an absolute path, not one inside the output folder
wait 1\nshot escape/x.png\n|2: shot name 'escape/x.png' leaves the output folder through a symbolic link
EOF
  [ -z "$(ls "$work/elsewhere")" ] || fail "script errors: a shot was written outside the output folder"
  # ok without a running box stops the run at its line: the log stops there and has no end line.
  write_script "$s" 'wait 10\nok\nkey return\nwait 10\n'
  expect "ok without a box" 2 $'0 title "Quorvan"' "$s:2: ok: no message box is running" -- \
    "$work/fake/bin/quorvan" --headless --script "$s"
  expect "script missing" 2 "" "$work/none.script: cannot read the script" -- \
    "$work/fake/bin/quorvan" --headless --script "$work/none.script"
  ;;

data)
  desktop-file-validate "$QUORVAN_DATA/io.github.quorvan.Quorvan.desktop" >"$work/out" 2>&1 ||
    fail "desktop-file-validate: $(cat "$work/out")"
  grep -qx 'Categories=Game;ArcadeGame;' "$QUORVAN_DATA/io.github.quorvan.Quorvan.desktop" ||
    fail "desktop entry: Categories must be Game;ArcadeGame;"
  grep -qx 'Icon=quorvan' "$QUORVAN_DATA/io.github.quorvan.Quorvan.desktop" || fail "desktop entry: Icon must be quorvan"
  appstreamcli validate --no-net "$QUORVAN_DATA/io.github.quorvan.Quorvan.metainfo.xml" >"$work/out" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/out")"
  man --warnings -l "$QUORVAN_DATA/quorvan.6" >/dev/null 2>"$work/err" || fail "man page does not format"
  [ ! -s "$work/err" ] || fail "man page warnings: $(cat "$work/err")"
  # The man page names every option of --help.
  "$QUORVAN_BIN" --help | grep -Eo '^  --[a-z-]+' | while read -r opt; do
    grep -q -- "${opt//-/\\\\-}" "$QUORVAN_DATA/quorvan.6" || echo "$opt"
  done >"$work/missing"
  [ ! -s "$work/missing" ] || fail "man page lacks options: $(tr '\n' ' ' <"$work/missing")"
  checks=$((checks + 5))
  ;;

install)
  [ -n "${QUORVAN_PLUGIN:-}" ] || { echo "install: the game plug-in is not part of this build"; exit 1; }
  cmake --install "$QUORVAN_BUILD" --prefix "$work/prefix" >"$work/log" 2>&1 || fail "cmake --install: $(tail -5 "$work/log")"
  for f in bin/quorvan lib/quorvan/libquorvan.so lib/quorvan/libquorvan-toolkit.so lib/quorvan/libquorvan-media.so \
           share/quorvan/packs/default/pack.txt share/applications/io.github.quorvan.Quorvan.desktop \
           share/metainfo/io.github.quorvan.Quorvan.metainfo.xml share/man/man6/quorvan.6 \
           share/icons/hicolor/48x48/apps/quorvan.png; do
    [ -e "$work/prefix/$f" ] || fail "install: $f missing"
  done
  for f in bin/quorvan lib/quorvan/libquorvan.so lib/quorvan/libquorvan-toolkit.so lib/quorvan/libquorvan-media.so; do
    if readelf -d "$work/prefix/$f" | grep -E 'R(UN)?PATH' | grep -q "$QUORVAN_BUILD"; then
      fail "install: $f keeps a run path into the build tree"
    fi
  done
  mv "$work/prefix" "$work/moved"
  expect "moved tree --version" 0 "*" "" -- "$work/moved/bin/quorvan" --version
  grep -q "^plug-in $work/moved/lib/quorvan/libquorvan.so: built " "$work/out" ||
    fail "moved tree: the plug-in is not the moved one: $(cat "$work/out")"
  write_script "$work/s.script" 'wait 100\nshot title.png\n'
  expect "moved tree headless" 0 $'0 title "Quorvan"\n100 end' "" -- \
    env LD_LIBRARY_PATH="$QUORVAN_BUILD/lib/quorvan" "$work/moved/bin/quorvan" --headless --script "$work/s.script" \
    --out "$work/shots"
  [ -s "$work/shots/title.png" ] || fail "moved tree: no shot written"
  ;;

*)
  echo "cli.sh: unknown group '$group'" >&2
  exit 2
  ;;
esac

echo "$group: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
