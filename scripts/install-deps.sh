#!/usr/bin/env bash
# Makes sure the Debian packages nelk needs are installed: to build and run it,
# or with --tests also to test it (GoogleTest, the client tests, the fuzzers).
set -euo pipefail

packages=(cmake g++ make)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev python3 python3-pyte inetutils-telnet clang libclang-rt-14-dev
    dpkg-dev lintian)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "nelk needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
