#!/usr/bin/env bash
# Runs one test binary in a clean, private environment and removes it afterwards.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/wavelorn-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/runtime" "$tmp/config" "$tmp/data" "$tmp/state" "$tmp/cache"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/config" \
  XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state" XDG_CACHE_HOME="$tmp/cache"
export QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Basic WAVELORN_AUDIO_SINK="fakesink sync=true"
# One plugin registry for the whole run: scanning the plugins again for every test costs seconds.
[ -n "${WAVELORN_GST_REGISTRY:-}" ] && export GST_REGISTRY="$WAVELORN_GST_REGISTRY"
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.qpa.*=false}"
# A private session bus for tests that need one (MPRIS, keyring); without dbus-run-session the
# test runs without a bus and the code under test must cope.
unset DBUS_SESSION_BUS_ADDRESS
run() {
  if [ "${WAVELORN_TEST_NO_BUS:-}" != 1 ] && command -v dbus-run-session >/dev/null; then
    dbus-run-session -- "$@"
  else
    "$@"
  fi
}
run "$@" 2>&1 | tee "$tmp/output"
status=${PIPESTATUS[0]}
# GStreamer 1.22's hlsdemux2 now and then aborts on an assertion of its own (a playlist refresh
# racing a download for the same request, fixed in later GStreamer releases). Such a run says
# nothing about this code: it runs once more. Any other failure stands.
if [ "$status" -ne 0 ] && grep -q "downloadrequest.c:[0-9]*:download_request_set_uri: assertion failed" "$tmp/output"; then
  echo "== GStreamer's hlsdemux2 aborted on its own assertion: running the test once more" >&2
  run "$@"
  status=$?
fi
exit "$status"
