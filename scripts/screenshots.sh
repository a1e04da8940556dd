#!/usr/bin/env bash
# Draws every screen offscreen with sample data, light and dark, into docs/screenshots/.
#   scripts/screenshots.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots}
scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug --target wavelorn-screenshot-gallery
QT_QUICK_CONTROLS_STYLE= build/debug/tests/gallery/wavelorn-screenshot-gallery "$out"
echo "screenshots in $out"
