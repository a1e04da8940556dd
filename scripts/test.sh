#!/usr/bin/env bash
# Installs what the build and the tests need, builds with the given preset and runs every test.
#   scripts/test.sh [debug|release|asan] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
shift || true

scripts/install-deps.sh --all
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

if [ "$preset" = asan ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0"
  export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/support/ubsan.supp"
fi
ctest --preset "$preset" -j "$(nproc)" "$@"
