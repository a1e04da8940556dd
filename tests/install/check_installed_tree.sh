#!/usr/bin/env bash
# check_installed_tree.sh <build dir> <sanitized: 0|1>
set -euo pipefail
build=$1 sanitized=${2:-0}
id=app.wavelorn.Wavelorn
prefix=$(mktemp -d)
pid=
cleanup() {
  local status=$?
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$prefix"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry at $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
[ -f "$metainfo" ] || fail "no metainfo at $metainfo"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launches another desktop id"

[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256 512; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "no ${size}px icon"
  # PNG header: width and height are big-endian at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}px icon is ${w}x${h}"
done

bin=$prefix/bin/wavelorn
[ -x "$bin" ] || fail "no program at $bin"
# Its own libraries come from the installed tree, not from the build.
env -u LD_LIBRARY_PATH "$bin" --version | grep -q "Wavelorn" || fail "the installed program does not run"
if ldd "$bin" | grep -q "$build"; then fail "the installed program links libraries of the build tree"; fi

# It starts: the window comes up (offscreen under the test runner) and its media session appears
# on the bus with the desktop entry's name. Not under the sanitizers: killing it there reports the
# leaks of an interrupted run.
if [ "$sanitized" != 1 ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  env -u LD_LIBRARY_PATH "$bin" --service http://127.0.0.1:9 >"$prefix/app.log" 2>&1 &
  pid=$!
  has_name() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.mpris.MediaPlayer2.wavelorn 2>/dev/null | grep -q "boolean true"
  }
  for _ in $(seq 1 300); do
    has_name && break
    kill -0 "$pid" 2>/dev/null || { cat "$prefix/app.log" >&2; fail "the installed program exited"; }
    sleep 0.1
  done
  has_name || { cat "$prefix/app.log" >&2; fail "the installed program never showed its media session"; }
  entry=$(dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.wavelorn /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 string:DesktopEntry | grep -o '"[^"]*"')
  [ "$entry" = "\"$id\"" ] || fail "the media session names the desktop entry $entry"
fi
echo "installed tree ok"
