#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the local service need.
# Quiet and quick when everything is there already.
set -euo pipefail

build_pkgs=(cmake ninja-build g++ pkg-config ccache git
  qt6-base-dev qt6-declarative-dev qt6-httpserver-dev qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtquick-layouts qml6-module-qtqml-workerscript qml6-module-qttest libqt6svg6
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-tools
  libsqlite3-dev libbenchmark-dev libcpp-httplib-dev)
test_pkgs=(icecast2 dbus xvfb xauth gnome-keyring libsecret-tools curl playerctl desktop-file-utils appstream
  at-spi2-core python3-pyatspi)
# libFuzzer and the sanitizer runtimes of Debian 12's clang.
fuzz_pkgs=(clang libclang-rt-14-dev)
# The whole-app benchmark (bench/app_bench.py): a sound server with a null sink, a display, the
# D-Bus client it measures with, and the memory profilers of bench/README.md.
bench_pkgs=(pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio xvfb dbus python3-gi gir1.2-glib-2.0
  heaptrack valgrind)
# What cpack's Debian generator runs: dpkg-shlibdeps finds the libraries' packages.
package_pkgs=(dpkg-dev file desktop-file-utils appstream)

want=("${build_pkgs[@]}")
case "${1:-}" in
  --with-test-tools|--all) want+=("${test_pkgs[@]}") ;;
  --fuzz) want+=("${fuzz_pkgs[@]}") ;;
  --package) want+=("${package_pkgs[@]}") ;;
  --bench) want+=("${bench_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
