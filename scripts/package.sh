#!/usr/bin/env bash
# Builds nelk in Release and writes its Debian package build/package/nelk_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/package-build
out=build/package
command -v dpkg-shlibdeps >/dev/null 2>&1 || {
  echo "package.sh needs dpkg-shlibdeps: sudo apt-get install -y dpkg-dev" >&2
  exit 1
}

# Debian's hardening flags (fortified functions, stack protector, full RELRO
# with immediate binding) on top of the Release build.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DNELK_TESTS=OFF -DNELK_DEBIAN_PACKAGE=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"

# CPack writes into the build directory; only the finished package is moved
# out, so build/package holds exactly one file.
rm -rf "$build/cpack"
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/cpack/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: CPack wrote ${#debs[@]} packages, expected one" >&2
  exit 1
fi

version=$(dpkg-deb -f "${debs[0]}" Version)
arch=$(dpkg --print-architecture)
rm -rf "$out"
mkdir -p "$out"
mv "${debs[0]}" "$out/nelk_${version}_${arch}.deb"
echo "$out/nelk_${version}_${arch}.deb"
