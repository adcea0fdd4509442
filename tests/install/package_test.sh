#!/usr/bin/env bash
# Checks the Debian package that scripts/package wrote into the build folder: its control data
# (the run-time data packages and the shared libraries' packages among the dependencies), that
# it holds exactly the program folder, the commands, the desktop files, the manual pages and the
# documents (none of the files a run leaves in build/dist), that the commands start from the
# unpacked tree and find the program folder, that the manual pages render, and that lintian
# reports no errors. Skipped (status 77) while there is no package or it is older than the
# program.
set -euo pipefail
build=$1
version=$2
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

deb=$build/talvora_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || skip "no $deb: scripts/package builds it"
[ "$deb" -nt "$build/dist/talvora" ] || skip "$deb is older than the program: run scripts/package"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# Control data.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = talvora ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
[ "$(field Section)" = education ] || fail "section $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "maintainer $(field Maintainer)"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ *(.*//')
# The data packages the program opens at run time and the library it loads itself (FluidSynth),
# then libraries that only dpkg-shlibdeps adds.
for p in espeak-ng-data mecab-ipadic-utf8 open-jtalk-mecab-naist-jdic timgm6mb-soundfont qt6-translations-l10n libfluidsynth3 \
         libc6 libqt6widgets6 libqt6multimedia6 libqt6svg6 libqt6printsupport6 libespeak-ng1 libmecab2 libmp3lame0 \
         libmpg123-0 libnettle8 zlib1g; do
  grep -qx "$p" <<<"$depends" || fail "Depends lacks $p: $(field Depends)"
done

# Contents: every path is one the package means to ship; owned by root; the commands executable.
dpkg-deb --contents "$deb" >"$tree/contents"
allowed='^\./usr/(bin/talvora(-lx(vp|say|print|export))?'\
'|lib/talvora/((talvora|lxvp|lxsay|lxprint|lxexport|talvora\.lxp|[A-Z][a-z]+\.lxc)'\
'|fonts/(TalvoraSans(JP|SC)-[A-Za-z]+\.otf|LICENSE\.txt)|music/[0-9]{2}-[a-z-]+\.mid|help/(index\.html|[a-z-]+\.png)'\
'|naist-jdic/[a-z.-]+)'\
'|share/(applications/org\.talvora\.Talvora\.desktop|metainfo/org\.talvora\.Talvora\.metainfo\.xml'\
'|icons/hicolor/scalable/apps/org\.talvora\.Talvora\.svg|man/man1/talvora(-lx(vp|say|print|export))?\.1\.gz'\
'|doc/talvora/(copyright|changelog\.gz)))$'
awk '$1 !~ /^d/ {print $6}' "$tree/contents" | grep -Ev "$allowed" && fail "the files above do not belong in the package"
awk '$2 != "root/root"' "$tree/contents" | grep . && fail "files above are not owned by root"
dpkg-deb --extract "$deb" "$tree/root"
usr=$tree/root/usr
for f in bin/talvora lib/talvora/talvora lib/talvora/talvora.lxp lib/talvora/Cami.lxc lib/talvora/Leo.lxc \
         lib/talvora/naist-jdic/dicrc lib/talvora/naist-jdic/sys.dic lib/talvora/fonts/LICENSE.txt \
         share/doc/talvora/copyright share/doc/talvora/changelog.gz; do
  [ -e "$usr/$f" ] || fail "$f is missing or a broken link"
done
[ "$(zcat "$usr/share/doc/talvora/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] \
  || fail "the changelog's newest entry is not version $version"

# The commands start from the unpacked tree and find the program folder there.
mkdir -m 700 "$tree/run"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=$tree/run
"$usr/bin/talvora" --version | grep -qx "talvora $version" || fail "talvora --version"
"$usr/bin/talvora-lxvp" list "$usr/lib/talvora/talvora.lxp" >"$tree/out" || fail "talvora-lxvp list"
grep -q . "$tree/out" || fail "talvora-lxvp lists no entries"
"$usr/bin/talvora-lxprint" --list >"$tree/out" || fail "talvora-lxprint --list"
grep -q '^1-1' "$tree/out" || fail "talvora-lxprint finds no scenes"
"$usr/bin/talvora-lxexport" --scene 1-1 --out "$tree/mp3" >"$tree/out" 2>/dev/null || fail "talvora-lxexport"
grep -q '\.mp3$' "$tree/out" || fail "talvora-lxexport wrote no MP3 from the unpacked program folder"

# Each command's manual page names it and renders without warnings.
for name in talvora talvora-lxvp talvora-lxsay talvora-lxprint talvora-lxexport; do
  page=$usr/share/man/man1/$name.1.gz
  [ -f "$page" ] || fail "no manual page for $name"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$tree/page.txt") || fail "man $name"
  [ -z "$warnings" ] || fail "man $name: $warnings"
  grep -q "^NAME" "$tree/page.txt" && grep -Eq "^ +$name " "$tree/page.txt" || fail "the page of $name does not name it"
  grep -q "^SYNOPSIS" "$tree/page.txt" || fail "the page of $name has no synopsis"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || fail "lintian reports errors"
else
  echo "lintian is not installed: its check is skipped"
fi
echo "$deb: control data, contents, commands, manual pages checked"
