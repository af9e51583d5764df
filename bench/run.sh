#!/usr/bin/env bash
# Builds nelk in Release, makes the benchmark corpus (cached) and runs every benchmark pair.
#
#   bench/run.sh            7 rounds, 10 s idle, the builder on 20 x 1100 items; writes bench/results.md
#   bench/run.sh --quick    3 rounds, 3 s idle, the builder on 20 x 200 items; writes bench/results-quick.md
#   bench/run.sh --rounds N
#   bench/run.sh --only PAIR[,PAIR]   some pairs only (see bench/README.md); writes no results file
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=7
idle=10
builder_items=1100
results=bench/results.md
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) rounds=3 idle=3 builder_items=200 results=bench/results-quick.md ;;
    --rounds) rounds="$2"; shift ;;
    --only) only="$2"; shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
if [ -n "$only" ]; then results=""; fi  # a table of some pairs replaces no results file

scripts/install-deps.sh
build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DNELK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target nelk nelkkey >/dev/null

# The in-process search driver, linked against the door's libraries as built above.
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
"${cxx:-c++}" -std=c++20 -O2 -DNDEBUG -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Isrc \
  bench/search_bench.cpp \
  "$build/src/door/libnelk_door.a" "$build/src/platform/libnelk_platform.a" \
  "$build/src/shared/libnelk_shared.a" -o "$build/search_bench"

python3 bench/make_corpus.py --nelkkey "$build/src/builder/nelkkey" \
  --builder-items "$builder_items" >/dev/null

python3 bench/bench.py --nelk "$build/src/door/nelk" --nelkkey "$build/src/builder/nelkkey" \
  --search-bench "$build/search_bench" --rounds "$rounds" --idle "$idle" \
  --builder-items "$builder_items" --raw "$build/bench-samples.json" \
  ${results:+--results "$results"} ${only:+--only "$only"}
if [ -n "$results" ]; then echo "Results written to $results"; fi
