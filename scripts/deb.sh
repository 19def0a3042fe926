#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the tree, checks it with lintian, installs it, runs its
# autopkgtest against the installed files, starts the game from the desktop file's Exec line, and
# removes the package again, checking that nothing is left behind.
# Usage: scripts/deb.sh [--keep]   (--keep: leave the package installed and print where the .deb is)
# Installing needs root (apt-get install ./quorvan_*.deb); as another user, or when a quorvan package
# is installed already, the package is unpacked into a temporary root instead and the same checks run
# there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
keep=no
[ "${1:-}" = --keep ] && keep=yes
. "$top/scripts/packages.sh"
bash "$top/scripts/deps.sh" "${BUILD_PACKAGES[@]}" "${DEB_PACKAGES[@]}"

work=$(mktemp -d /tmp/quorvan-deb.XXXXXX)
installed=no
cleanup() {
  if [ "$installed" = yes ] && [ "$keep" = no ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq quorvan >/dev/null 2>&1 || true
  fi
  [ "$keep" = yes ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "deb: $*" >&2; exit 1; }

# A clean copy: the files git knows of (committed or not, ignored ones left out), no build folders.
# The package's version without its Debian revision is the program's own version (CMakeLists.txt).
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
upstream=${version%-*}
src="$work/quorvan-$upstream"
mkdir -p "$src"
(cd "$top" && git ls-files -z --cached --others --exclude-standard | xargs -0 -I{} sh -c '[ -e "{}" ] && printf "%s\0" "{}"' |
  tar --null -T - -cf -) | tar -xf - -C "$src"

echo "deb: building the package in $src"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) ||
  { tail -n 40 "$work/build.log" >&2; fail "dpkg-buildpackage failed (log above)"; }
deb=$(ls "$work"/quorvan_*.deb)
changes=$(ls "$work"/quorvan_*.changes)
echo "deb: built $(basename "$deb"), $(stat -c %s "$deb") bytes; installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"

echo "deb: lintian"
lintian --fail-on error,warning --display-info "$changes" | tee "$work/lintian.log" ||
  fail "lintian reports errors or warnings (above)"
[ -s "$work/lintian.log" ] || echo "deb: lintian reports nothing"

# Where the package's files land: the real root when we may install, else a temporary one. A quorvan
# package the machine already has is left alone (the checks then run on an unpacked copy), and two runs
# on one machine take turns from install to removal.
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' quorvan 2>/dev/null | grep -q 'install ok installed'; then
  exec 9>/var/lock/quorvan-deb.lock
  flock -w 900 9 || fail "another scripts/deb.sh holds /var/lock/quorvan-deb.lock"
  root=
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "apt-get install $(basename "$deb") failed"; }
  installed=yes
else
  [ "$(id -u)" -eq 0 ] && echo "deb: a quorvan package is installed already; checking an unpacked copy instead"
  root="$work/root"
  dpkg-deb -x "$deb" "$root"
fi
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$' >"$work/files"

for f in /usr/games/quorvan /usr/lib/games/quorvan/libquorvan.so /usr/lib/games/quorvan/libquorvan-toolkit.so \
  /usr/lib/games/quorvan/libquorvan-media.so \
  /usr/share/games/quorvan/packs/default/pack.txt /usr/share/applications/io.github.quorvan.Quorvan.desktop \
  /usr/share/metainfo/io.github.quorvan.Quorvan.metainfo.xml /usr/share/man/man6/quorvan.6.gz \
  /usr/share/icons/hicolor/48x48/apps/quorvan.png; do
  [ -e "$root$f" ] || fail "the package lacks $f"
done

# The program, the package and the software-centre entry name the same release.
first=$("$root/usr/games/quorvan" --version | head -n 1)
[ "$first" = "quorvan $upstream" ] || fail "the program says '$first', the package is version $version"
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$root/usr/share/metainfo/io.github.quorvan.Quorvan.metainfo.xml" | head -n 1)
[ "$newest" = "$upstream" ] || fail "the metainfo's newest release is '$newest', the package is version $version"

echo "deb: autopkgtest (debian/tests/installed-game)"
AUTOPKGTEST_TMP="$work/autopkgtest" QUORVAN_PROGRAM="$root/usr/games/quorvan" \
  sh "$top/debian/tests/installed-game" >"$work/autopkgtest.log" 2>&1 ||
  { cat "$work/autopkgtest.log" >&2; fail "the autopkgtest failed"; }
tail -n 1 "$work/autopkgtest.log"

# The desktop file's Exec line, run as a desktop would run it (with /usr/games on the path), must open
# the game window; closing it ends the program with status 0.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/io.github.quorvan.Quorvan.desktop")
[ -n "$exec_line" ] || fail "the desktop file has no Exec line"
echo "deb: starting 'Exec=$exec_line' under Xvfb"
cat >"$work/desktop-start.sh" <<SH
set -eu
PATH="$root/usr/games:\$PATH" $exec_line >"$work/exec.out" 2>"$work/exec.err" &
pid=\$!
for i in \$(seq 1 100); do
  xdotool search --name '^Quorvan\$' >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --name '^Quorvan\$' >/dev/null || { echo "no game window appeared" >&2; kill \$pid; exit 1; }
kill -TERM \$pid
wait \$pid
SH
bash "$top/scripts/xvfb-run-test.sh" bash "$work/desktop-start.sh" ||
  { cat "$work/exec.err" >&2 2>/dev/null; fail "the desktop file's Exec line did not start the game cleanly"; }
echo "deb: the desktop file starts the game"

if [ "$keep" = yes ]; then
  echo "deb: kept $deb${root:+ (unpacked in $root)}"
  exit 0
fi
if [ -z "$root" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq quorvan >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log" >&2; fail "apt-get purge quorvan failed"; }
  installed=no
  left=$(while read -r f; do [ -e "$f" ] && echo "$f"; done <"$work/files"; true)
  for d in /usr/lib/games/quorvan /usr/share/games/quorvan /usr/share/doc/quorvan; do
    [ -e "$d" ] && left="$left $d"
  done
  [ -z "${left// /}" ] || fail "removing the package left behind: $left"
  echo "deb: removed; nothing is left behind"
fi
echo "deb: OK"
