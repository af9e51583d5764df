#!/usr/bin/env bash
# Builds the libFuzzer targets (build/fuzz, clang++) and runs each for a set time; fails on any finding.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   each target SECONDS (default 60)
#   scripts/fuzz.sh --smoke [TARGET...]     each target 3 seconds
#
# Targets run side by side (as many at once as there are processors). Each
# reads its seeds from fuzz/corpus/<target>/ and the saved findings from
# fuzz/crashes/<target>/, and keeps what it learns in build/fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
if [ "${1:-}" = "--smoke" ]; then
  seconds=3
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
elif [[ "${1:-}" == -* ]]; then
  sed -n '4,5s/^#   //p' "$0" >&2
  exit 2
fi

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is needed (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 2
fi

# Absolute: the targets that drive the door change the working directory
# while an input runs, and a crash then may write its input from there.
build=$PWD/build/fuzz
echo "== fuzz build (build/fuzz)"
CC=clang CXX=clang++ cmake -S . -B "$build" -DNELK_FUZZ=ON -DNELK_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target nelk_fuzzers -j "$(nproc)"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzzer.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
for target in "${targets[@]}"; do
  [ -x "$build/fuzz/$target" ] || { echo "fuzz: no target $target" >&2; exit 2; }
done

mkdir -p "$build/logs" "$build/artifacts"
# The door's targets make a scratch directory for every input: on tmpfs when
# there is one, and one parent directory per target, they do not slow each other.
scratch=$(mktemp -d /dev/shm/nelk-fuzz-XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target for the given time; its output goes to its log, its status is its run's.
run_target() {
  local target=$1
  local corpus=("$build/corpus/$target" "$PWD/fuzz/corpus/$target")
  mkdir -p "$build/corpus/$target" "$scratch/$target"
  [ -d "fuzz/crashes/$target" ] && corpus+=("$PWD/fuzz/crashes/$target")
  rm -f "$build/artifacts/$target"-*
  TMPDIR="$scratch/$target" "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "${corpus[@]}" \
    >"$build/logs/$target.log" 2>&1
}

echo "== fuzzing ${#targets[@]} targets, $seconds s each"
declare -A pids
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  pids[$target]=$!
  running=$((running + 1))
done

failed=0
total=0
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  log="$build/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  total=$((total + ${runs:-0}))
  if [ "$status" -eq 0 ]; then
    printf 'ok    %-24s %10s inputs\n' "$target" "${runs:-?}"
    continue
  fi
  failed=$((failed + 1))
  printf 'FAIL  %-24s exit status %s, log %s\n' "$target" "$status" "$log"
  grep -m 5 -E 'ERROR: |property broken|SUMMARY: |==[0-9]+== ?ERROR|Test unit written' "$log" |
    sed 's/^/      /' || true
  for artifact in "$build/artifacts/$target"-*; do
    [ -e "$artifact" ] || continue
    echo "      reproduce: $build/fuzz/$target $artifact"
    echo "      keep it as a regression seed in fuzz/crashes/$target/"
  done
done

echo "== $total inputs tried in ${#targets[@]} targets"
if [ "$failed" -gt 0 ]; then
  echo "fuzz: $failed target(s) found a crash, hang, leak or broken property" >&2
  exit 1
fi
