#!/usr/bin/env bash
# Where a build's compile time goes, read from Ninja's own log.
#   scripts/build-times.sh [build dir (default build/debug)] [how many files to list (default 25)]
# Prints the CPU time summed over every step, its share by kind (tests, QML cache, moc, ...),
# by target, and the slowest files. Read it after a clean build: an incremental build logs only
# what it rebuilt.
set -euo pipefail
dir=${1:-build/debug}
top=${2:-25}
log=$dir/.ninja_log
[ -f "$log" ] || { echo "No Ninja log at $log: build that preset first." >&2; exit 1; }

# The last entry per output wins (the log appends on every build); a step with several outputs
# is logged once per output and counted once.
awk -F'\t' 'NR > 1 && !/^#/ { ms[$4] = $2 - $1; step[$4] = $1 "/" $2 "/" $5 }
  END { for (o in ms) if (!(step[o] in seen) && o !~ /^\//) { seen[step[o]] = 1; print ms[o] "\t" o } }' "$log" |
awk -F'\t' -v top="$top" '
function kind(o) {
  if (o ~ /qmlcache|qmltyperegistrations|qmlcachegen|\.qmltypes$|_qml\.cpp/) return "QML cache and type registration"
  if (o ~ /mocs_compilation|_autogen|moc_/) return "moc"
  if (o ~ /cmake_pch/) return "precompiled headers"
  if (o ~ /\.rcc\/|qrc_/) return "resources"
  if (o !~ /\.o$/) return "links and other steps"
  if (o ~ /^tests\//) return "tests"
  if (o ~ /^bench\//) return "benchmarks"
  if (o ~ /^fuzz\//) return "fuzz targets"
  return "product code"
}
function target(o,   t) {
  if (match(o, /CMakeFiles\/[^\/]+\.dir/)) { t = substr(o, RSTART + 11, RLENGTH - 15); return t }
  return "(other)"
}
{ ms = $1; o = $2; total += ms; byKind[kind(o)] += ms; if (o ~ /\.o$/) byTarget[target(o)] += ms; files[o] = ms }
END {
  printf "All steps, summed: %.1f min (waits for a free core included)\n\n", total / 60000
  print "By kind:"
  for (k in byKind) printf "  %6.1f min  %5.1f %%  %s\n", byKind[k] / 60000, 100 * byKind[k] / total, k | "sort -rn"
  close("sort -rn")
  print "\nTargets (compiles only), top " top ":"
  for (t in byTarget) printf "  %7.1f s  %s\n", byTarget[t] / 1000, t | "sort -rn | head -" top
  close("sort -rn | head -" top)
  print "\nSlowest steps, top " top ":"
  for (f in files) printf "  %7.1f s  %s\n", files[f] / 1000, f | "sort -rn | head -" top
  close("sort -rn | head -" top)
}'
