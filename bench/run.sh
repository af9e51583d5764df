#!/usr/bin/env bash
# Builds nelk in Release, makes the benchmark corpus (cached) and runs every benchmark pair.
#
#   bench/run.sh            7 rounds, 10 s idle, the builder on 20 x 1100 items, the scan rows on
#                           texts 1, 4 and 16 times as long; writes bench/results.md
#   bench/run.sh --quick    3 rounds, 3 s idle, the builder on 20 x 200 items, 2 pairs of each line
#                           row a round, the scan rows on 1x and 4x texts; writes bench/results-quick.md
#   bench/run.sh --rounds N
#   bench/run.sh --only PAIR[,PAIR]   some pairs only (see bench/README.md); writes no results file
#   bench/run.sh --modes ANSI,ASCII   the line rows in these display modes only
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=7
idle=10
builder_items=1100
line_repeats=3
scan_scales=1,4,16
results=bench/results.md
only=""
modes=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) rounds=3 idle=3 builder_items=200 line_repeats=2 results=bench/results-quick.md
      scan_scales=1,4 ;;
    --rounds) rounds="$2"; shift ;;
    --only) only="$2"; shift ;;
    --modes) modes="$2"; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
# A table of some pairs or modes replaces no results file.
if [ -n "$only" ] || [ -n "$modes" ]; then results=""; fi

scripts/install-deps.sh --tests
# The peers of the benchmark beyond the build's own needs.
bench_packages=(ripgrep)
missing=()
for package in "${bench_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
elif [ ${#missing[@]} -gt 0 ]; then
  echo "The benchmark needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

# NELK_BENCH_BUILD names another build directory, for runs side by side.
build=${NELK_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DNELK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target nelk nelkkey >/dev/null

# The in-process search driver, linked against the door's libraries as built above.
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
"${cxx:-c++}" -std=c++20 -O2 -DNDEBUG -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Isrc \
  bench/search_bench.cpp \
  "$build/src/door/libnelk_door.a" "$build/src/platform/libnelk_platform.a" \
  "$build/src/terminal/libnelk_terminal.a" "$build/src/shared/libnelk_shared.a" -o "$build/search_bench"
# The caller's end that reads the timed spans of the lines.
"${cxx:-c++}" -std=c++20 -O2 -DNDEBUG -Wall -Wextra -Wpedantic -Wshadow -Wconversion \
  bench/caller_reader.cpp -o "$build/caller_reader"

python3 bench/make_corpus.py --nelkkey "$build/src/builder/nelkkey" \
  --builder-items "$builder_items" --scales "${scan_scales#1,}" >/dev/null

python3 bench/bench.py --nelk "$build/src/door/nelk" --nelkkey "$build/src/builder/nelkkey" \
  --search-bench "$build/search_bench" --reader "$build/caller_reader" --rounds "$rounds" \
  --idle "$idle" --builder-items "$builder_items" --line-repeats "$line_repeats" \
  --scan-scales "$scan_scales" \
  --raw "$build/bench-samples.json" \
  --captures "$build/captures" \
  ${results:+--results "$results"} ${only:+--only "$only"} ${modes:+--modes "$modes"}
if [ -n "$results" ]; then echo "Results written to $results"; fi
