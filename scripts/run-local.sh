#!/usr/bin/env bash
# Builds nelk in Release and runs the door in local mode on the sample setup in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DNELK_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
cd examples
# The sample database's DIR.FIL names its directories on drive N:, this directory.
export NELK_DRIVE_N="$PWD"
exec ../build/release/src/door/nelk "$@"
