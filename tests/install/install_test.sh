#!/usr/bin/env bash
# Installs the built program into a staging folder (DESTDIR) the way a package would and checks
# what a desktop needs: the launcher starts the program in lib/talvora/, the desktop entry and
# the AppStream metainfo validate, none of the build folder's user files come along. As root,
# the installed program folder is then mounted read-only, as under /usr: a run that ends on
# SIGTERM writes its settings and playlists to the user's folders and nothing beside itself.
set -euo pipefail
build=$1
stage=$(mktemp -d)
mounted=""
program=""
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  [ -z "$mounted" ] || umount "$mounted" || true
  rm -rf "$stage"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
export QT_QPA_PLATFORM=offscreen

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
usr=$stage/usr
id=org.talvora.Talvora
for f in bin/talvora lib/talvora/talvora lib/talvora/talvora.lxp lib/talvora/Cami.lxc lib/talvora/Leo.lxc \
         lib/talvora/help/index.html lib/talvora/fonts share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$usr/$f" ] || fail "$f is not installed"
done
for f in talvora.ini ranking.txt custom.lxp playlist; do
  [ ! -e "$usr/lib/talvora/$f" ] || fail "the user file $f was installed"
done
desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
for tool in dictation repeater export fulltext; do
  grep -qx "Exec=talvora --open $tool" "$usr/share/applications/$id.desktop" || fail "no action for $tool"
done
"$usr/bin/talvora" --version | grep -q '^talvora ' || fail "the launcher does not start the program"

# The read-only program folder needs a read-only mount: root ignores mode bits.
folder=$usr/lib/talvora
if ! { mount --bind "$folder" "$folder" 2>/dev/null && mounted=$folder && mount -o remount,ro,bind "$folder"; }; then
  echo "no read-only mount here (needs root): the installed-mode run is skipped"
  exit 0
fi
home=$stage/home
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
export LANG=zh_CN.UTF-8 TALVORA_TRACE=$home/trace.txt
"$usr/bin/talvora" >"$home/out.txt" 2>&1 &
program=$!
for _ in $(seq 600); do
  grep -q -P '\tA\tspeak\t' "$home/trace.txt" 2>/dev/null && break
  kill -0 "$program" 2>/dev/null || fail "the installed program ended early: $(cat "$home/out.txt")"
  sleep 0.1
done
kill -TERM "$program"
status=0
wait "$program" || status=$?
program=""
[ "$status" -eq 0 ] || fail "SIGTERM ended the installed program with status $status: $(cat "$home/out.txt")"
[ -s "$home/config/talvora/talvora.ini" ] || fail "no settings in the user's config folder"
[ -s "$home/data/talvora/playlist/names.lst" ] || fail "no playlist in the user's data folder"
echo "installed and ran read-only from $folder"
