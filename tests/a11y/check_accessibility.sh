#!/usr/bin/env bash
# check_accessibility.sh <wavelorn> <wavelorn-devservice> <sanitized: 0|1>
# Starts an X server, the accessibility bus, the local service (catalogue and sign-in only) and the
# app, then runs the probe. A fake browser completes the sign-in the app asks for.
set -euo pipefail
app=$1 service=$2 sanitized=${3:-0}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  local status=$?
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
  [ "$status" -ne 0 ] && [ -f "$work/app.log" ] && tail -40 "$work/app.log" >&2
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# The system Python: pyatspi comes with the Debian package, not with any other Python.
python=/usr/bin/python3
for tool in Xvfb $python /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 0; }
done
"$python" -c "import pyatspi" 2>/dev/null || { echo "SKIP: python3-pyatspi is missing"; exit 0; }

# A display of our own.
display=
for n in $(seq 90 160); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)

"$service" --port 0 --port-file "$work/port" --data-dir "$work/service" --no-icecast --auto-approve \
  >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { cat "$work/service.log" >&2; echo "the local service did not start" >&2; exit 1; }
url="http://127.0.0.1:$(cat "$work/port")"

# The system browser: follows the sign-in's redirects back to the app, as a browser would.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<'BROWSER'
#!/bin/sh
exec curl -fsSL -o /dev/null "$1"
BROWSER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" BROWSER="$work/bin/xdg-open"

# Under AddressSanitizer: Qt's X11 plugin hands libxcb's unterminated reply strings to strndup,
# which the sanitizer's strndup check reports inside libxcb; the check is left out for this run.
[ "$sanitized" = 1 ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_strndup=0"
unset QT_QUICK_CONTROLS_STYLE
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
"$app" --service "$url" --identity "$url" >"$work/app.log" 2>&1 &
pids+=($!)

"$python" "$here/a11y_probe.py" "$work"
