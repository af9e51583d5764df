#!/usr/bin/env bash
# Builds nelk twice, plain and with AddressSanitizer + UBSan, and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests

jobs=$(nproc)
run() {
  local name=$1
  shift
  echo "== $name build"
  cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  echo "== $name tests"
  (cd "build/$name" && ctest --output-on-failure -j "$jobs" --timeout 180)
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run plain
run sanitize -DNELK_SANITIZE=ON

# The Debian package, built in Release and checked without installing it.
scripts/check-package.sh

# Last, a short run of every fuzz target (about 3 seconds each, side by side).
if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz smoke"
  scripts/fuzz.sh --smoke
else
  echo "== fuzz smoke skipped: no clang++"
fi
