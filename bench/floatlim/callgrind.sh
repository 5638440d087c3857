#!/usr/bin/env bash
# Instruction counts of the floating cone's main run, scan against priority
# structure, for 50^2 to 400^2 columns (callgrind, one benchmark at a time).
#
#   bench/floatlim/callgrind.sh [BUILD_DIR]     (default: build)
#   SIZES="50 100" bench/floatlim/callgrind.sh  (fewer sizes)
set -euo pipefail
build="${1:-build}"
bench="$build/bin/bench_floatlim"
[ -x "$bench" ] || { echo "callgrind.sh: no $bench" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "callgrind.sh: needs valgrind (apt-get install valgrind)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for n in ${SIZES:-50 100 200 400}; do
  for q in 0 1; do
    valgrind --tool=callgrind --callgrind-out-file="$out/cg.$n.$q" --toggle-collect='*main_run*' \
      "$bench" --benchmark_filter="BM_MainRun/$n/$q/" >/dev/null 2>&1
    ir=$(callgrind_annotate "$out/cg.$n.$q" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
    printf '%4d^2  %-20s %15s Ir\n' "$n" "$([ "$q" = 1 ] && echo 'priority structure' || echo scan)" "$ir"
  done
done
