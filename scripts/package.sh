#!/usr/bin/env bash
# Builds the release and makes the Debian package of it: build/release/wavelorn_<version>_<arch>.deb
#   scripts/package.sh            then: sudo apt install ./build/release/wavelorn_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
cmake --preset release >/dev/null
cmake --build --preset release --target wavelorn wavelorn-icons
(cd build/release && cpack -G DEB)
ls -1 build/release/wavelorn_*.deb
