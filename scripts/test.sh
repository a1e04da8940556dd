#!/usr/bin/env bash
# Installs what the build and the tests need, builds with the given preset and runs every test.
#   scripts/test.sh [debug|release|asan] [ctest arguments...]
# Prints the wall time of each stage, and leaves the counts in build/<preset>/test-counts.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
shift || true

stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $preset $name: $((SECONDS - start)) s" >&2
}

stage packages scripts/install-deps.sh --all
stage configure cmake --preset "$preset" >/dev/null
stage build cmake --build --preset "$preset"

if [ "$preset" = asan ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0"
  export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/support/ubsan.supp"
fi
log=build/$preset/ctest.log
stage test ctest --preset "$preset" -j "$(nproc)" "$@" 2>&1 | tee "$log"
# ctest's summary: "100% tests passed, 0 tests failed out of 62"
summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
failed=0 total=0
if [ -n "$summary" ]; then
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
fi
echo "$((total - failed)) $failed" > "build/$preset/test-counts"
