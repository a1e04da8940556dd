#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a while on its corpus.
#   scripts/fuzz.sh [seconds per target (default 60)] [target...]   e.g. scripts/fuzz.sh 60 fuzz_icy
# The corpus in fuzz/corpus/<name> is only read: new inputs go to build/fuzz/scratch/<name>. A
# crashing input is kept under build/fuzz/crashes/<name>/, and the script then exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
mapfile -t all < <(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
cmake --build --preset fuzz --target "${targets[@]}"

out=build/fuzz
crashed=0
printf '%-24s %14s %8s\n' target executions crashes
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  scratch=$out/scratch/$name crashes=$out/crashes/$name logs=$out/logs
  mkdir -p "$scratch" "$crashes" "$logs" "fuzz/corpus/$name"
  status=0
  "$out/fuzz/$target" "$scratch" "fuzz/corpus/$name" -max_total_time="$seconds" \
    -artifact_prefix="$crashes/" -print_final_stats=1 >"$logs/$name.log" 2>&1 || status=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' | tail -1)
  found=$(find "$crashes" -type f | wc -l)
  [ "$status" -ne 0 ] && [ "$found" -eq 0 ] && found=1
  printf '%-24s %14s %8s\n' "$target" "${execs:-?}" "$found"
  [ "$found" -gt 0 ] && crashed=1 && echo "  see $logs/$name.log and $crashes/" >&2
done
exit "$crashed"
