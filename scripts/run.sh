#!/usr/bin/env bash
# Installs what the app needs, builds it, starts the local service (when this checkout has one)
# and runs the app against it. Ctrl+C stops everything this script started.
#   scripts/run.sh [app arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${WAVELORN_PRESET:-release}

scripts/install-deps.sh --all
cmake --preset "$preset" >/dev/null
# Only what this script runs: the app and the local service, not the tests and benchmarks.
targets=(wavelorn)
[ -f devservice/CMakeLists.txt ] && targets+=(wavelorn-devservice)
# WAVELORN_DEV_SPEAKER="Living Room": also a development speaker on 127.0.0.2 to cast to.
speaker_name=${WAVELORN_DEV_SPEAKER:-}
[ -n "$speaker_name" ] && targets+=(wavelorn-devspeaker)
cmake --build --preset "$preset" --target "${targets[@]}"

bin=build/$preset
service_url=${WAVELORN_SERVICE_URL:-http://127.0.0.1:8787}
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT INT TERM

if [ -x "$bin/devservice/wavelorn-devservice" ] && [ -z "${WAVELORN_SERVICE_URL:-}" ]; then
  "$bin/devservice/wavelorn-devservice" &
  pids+=($!)
  for _ in $(seq 1 100); do
    curl -fsS -o /dev/null "$service_url/api/config" 2>/dev/null && break
    sleep 0.1
  done
fi

speaker_args=()
if [ -n "$speaker_name" ]; then
  "$bin/devspeaker/wavelorn-devspeaker" --address 127.0.0.2 --name "$speaker_name" &
  pids+=($!)
  speaker_args=(--speakers 127.0.0.0/30)
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running the window offscreen." >&2
  export QT_QPA_PLATFORM=offscreen
fi
"$bin/host/wavelorn" --service "$service_url" "${speaker_args[@]}" "$@" &
pids+=($!)
wait "${pids[-1]}"
