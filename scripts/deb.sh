#!/usr/bin/env bash
# Builds the Debian source and binary packages from a clean copy of the tree (running the headless tests
# at build), builds the binary package once more from the unpacked source package in a folder of another
# depth and checks that both .deb files are identical, checks the packages with lintian --pedantic,
# installs the package, runs its autopkgtests (debian/tests: the installed game headless, and the desktop
# entry's Exec line opening the game window under Xvfb) against the installed files, and removes the
# package again, checking that nothing is left behind.
# The packages are kept in dist/deb/ of the tree (the script prints their full names).
# Usage: scripts/deb.sh [--keep]   (--keep: leave the package installed)
# Installing needs root (apt-get install ./quorvan_*.deb); as another user, or when a quorvan package
# is installed already, the package is unpacked into a temporary root instead and the same checks run
# there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
keep=no
case "${1:-}" in
  "") ;;
  --keep) keep=yes ;;
  --help | -h)
    sed -n '2,12s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
  *) echo "deb: unknown option '$1'; usage: scripts/deb.sh [--keep]" >&2; exit 2 ;;
esac
fail() { echo "deb: $*" >&2; exit 1; }
# Shows the end of a log that exists, then the failure line.
fail_log() {
  local log=$1
  shift
  [ -s "$log" ] && tail -n 40 "$log" >&2
  fail "$@"
}
start=$(date +%s)
step() { echo "deb: [$(($(date +%s) - start)) s] $*"; }

. "$top/scripts/packages.sh"
bash "$top/scripts/deps.sh" "${BUILD_PACKAGES[@]}" "${DEB_PACKAGES[@]}" || fail "the build and packaging tools could not be installed"

work=$(mktemp -d /tmp/quorvan-deb.XXXXXX)
out="$top/dist/deb"
installed=no
cleanup() {
  if [ "$installed" = yes ] && [ "$keep" = no ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq quorvan >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A clean copy: the files git knows of (committed or not, ignored ones left out), no build folders. The
# tree may belong to another user (mounted into a build chroot), which git trusts only when told.
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version) || fail "debian/changelog cannot be read"
case "$version" in *-*) fail "version $version has a Debian revision; the package is native (debian/source/format)" ;; esac
src="$work/a/quorvan-$version"
mkdir -p "$src"
git -c safe.directory="$top" -C "$top" rev-parse --git-dir >/dev/null 2>&1 || fail "$top is not a git checkout: the clean copy is made from the files git knows of"
(cd "$top" && git -c safe.directory="$top" ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done | tar --null -T - -cf -) |
  tar -xf - -C "$src" || fail "the clean copy of the tree could not be made in $src"

jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
step "building the source and binary packages in $src (tests at build)"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc >"$work/build.log" 2>&1) ||
  fail_log "$work/build.log" "dpkg-buildpackage failed (the end of $work/build.log above)"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb="$work/a/quorvan_${version}_${arch}.deb"
changes="$work/a/quorvan_${version}_${arch}.changes"
dsc="$work/a/quorvan_${version}.dsc"
for f in "$deb" "$changes" "$dsc"; do
  [ -f "$f" ] || fail "dpkg-buildpackage made no $(basename "$f")"
done
grep -q '^[0-9]*% tests passed' "$work/build.log" || fail "the package build ran no tests (see $work/build.log)"
step "built $(basename "$deb"), $(stat -c %s "$deb") bytes; installed size $(dpkg-deb -f "$deb" Installed-Size) KiB; $(grep -o '^[0-9]*% tests passed.*' "$work/build.log")"

# The same package from the source package, unpacked two folders deeper, at another time of day, in
# another time zone and locale, under another umask, with the tests left out.
step "building again from the source package, in a deeper folder, without tests"
mkdir -p "$work/b/deeper/still"
dpkg-source -x "$dsc" "$work/b/deeper/still/quorvan-$version" >"$work/unpack.log" 2>&1 ||
  fail_log "$work/unpack.log" "the source package does not unpack"
(cd "$work/b/deeper/still/quorvan-$version" && umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
  DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b >"$work/build2.log" 2>&1) ||
  fail_log "$work/build2.log" "the second build, from the source package, failed"
deb2="$work/b/deeper/still/quorvan_${version}_${arch}.deb"
[ -f "$deb2" ] || fail "the second build made no $(basename "$deb2")"
if ! cmp -s "$deb" "$deb2"; then
  mkdir -p "$work/x1" "$work/x2"
  dpkg-deb -R "$deb" "$work/x1" && dpkg-deb -R "$deb2" "$work/x2"
  differ=$(diff -rq "$work/x1" "$work/x2" 2>&1 | sed "s|$work/x[12]||g" | head -n 5 | tr '\n' ';')
  fail "not reproducible: the two builds' .deb files differ (${differ:-in their archive headers})"
fi
step "reproducible: both builds give the same $(stat -c %s "$deb") bytes (sha256 $(sha256sum "$deb" | cut -c1-16)...)"

step "lintian --pedantic"
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$changes" >"$work/lintian.log" 2>"$work/lintian.err" ||
  { cat "$work/lintian.log" "$work/lintian.err" >&2; fail "lintian reports problems (above)"; }
if [ -s "$work/lintian.log" ]; then cat "$work/lintian.log"; else echo "deb: lintian reports nothing"; fi

mkdir -p "$out"
rm -f "$out"/quorvan_*
cp "$work"/a/quorvan_* "$out/" || fail "the packages could not be kept in $out"
deb_kept="$out/$(basename "$deb")"

# Where the package's files land: the real root when we may install, else a temporary one. A quorvan
# package the machine already has is left alone (the checks then run on an unpacked copy), and two runs
# on one machine take turns from install to removal.
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' quorvan 2>/dev/null | grep -q 'install ok installed'; then
  exec 9>/var/lock/quorvan-deb.lock
  flock -w 900 9 || fail "another scripts/deb.sh holds /var/lock/quorvan-deb.lock"
  root=
  step "installing $(basename "$deb")"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb_kept" >"$work/install.log" 2>&1 ||
    fail_log "$work/install.log" "apt-get install $deb_kept failed"
  installed=yes
else
  [ "$(id -u)" -eq 0 ] && echo "deb: a quorvan package is installed already; checking an unpacked copy instead"
  root="$work/root"
  dpkg-deb -x "$deb" "$root" || fail "$(basename "$deb") does not unpack"
fi
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$' >"$work/files"

for f in /usr/games/quorvan /usr/games/quorvan-packtool /usr/lib/games/quorvan/libquorvan.so \
  /usr/lib/games/quorvan/libquorvan-toolkit.so /usr/lib/games/quorvan/libquorvan-media.so \
  /usr/share/games/quorvan/packs/default/pack.txt /usr/share/applications/io.github.quorvan.Quorvan.desktop \
  /usr/share/metainfo/io.github.quorvan.Quorvan.metainfo.xml /usr/share/man/man6/quorvan.6.gz \
  /usr/share/man/man6/quorvan-packtool.6.gz /usr/share/doc/quorvan/README.md \
  /usr/share/doc/quorvan/resource-pack.md /usr/share/icons/hicolor/scalable/apps/quorvan.svg; do
  [ -e "$root$f" ] || fail "the package lacks $f"
done
for side in 16 24 32 48 64 128 256; do
  [ -e "$root/usr/share/icons/hicolor/${side}x${side}/apps/quorvan.png" ] || fail "the package lacks the $side px icon"
done

# The program, the package and the software-centre entry name the same release.
first=$("$root/usr/games/quorvan" --version | head -n 1) || fail "the installed program does not run"
[ "$first" = "quorvan $version" ] || fail "the program says '$first', the package is version $version"
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$root/usr/share/metainfo/io.github.quorvan.Quorvan.metainfo.xml" | head -n 1)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is '$newest', the package is version $version"
"$root/usr/games/quorvan-packtool" check "$root/usr/share/games/quorvan/packs/default" >"$work/packtool.log" 2>&1 ||
  fail_log "$work/packtool.log" "the installed pack tool refuses the installed pack"

# Each test of debian/tests/control, as autopkgtest runs it: from the source tree, against the
# installed (or unpacked) package.
for t in $(sed -n 's/^Tests: *//p' "$top/debian/tests/control"); do
  step "autopkgtest $t"
  mkdir -p "$work/autopkgtest-$t"
  (cd "$src" && AUTOPKGTEST_TMP="$work/autopkgtest-$t" QUORVAN_ROOT="$root" \
    QUORVAN_PROGRAM="$root/usr/games/quorvan" sh "debian/tests/$t") >"$work/test-$t.log" 2>&1 ||
    fail_log "$work/test-$t.log" "the autopkgtest $t failed"
  tail -n 1 "$work/test-$t.log"
done

if [ "$keep" = no ] && [ -z "$root" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq quorvan >"$work/remove.log" 2>&1 ||
    fail_log "$work/remove.log" "apt-get purge quorvan failed"
  installed=no
  left=$(while read -r f; do [ -e "$f" ] && echo "$f"; done <"$work/files"; true)
  for d in /usr/lib/games/quorvan /usr/share/games/quorvan /usr/share/doc/quorvan; do
    [ -e "$d" ] && left="$left $d"
  done
  [ -z "${left// /}" ] || fail "removing the package left behind: $left"
  echo "deb: removed; nothing is left behind"
fi
[ "$keep" = yes ] && [ -z "$root" ] && echo "deb: the package stays installed (--keep)"
step "OK; the packages are in $out:"
ls -1 "$out" | sed 's/^/deb:   /'
echo "deb: install with: sudo apt-get install $deb_kept"
