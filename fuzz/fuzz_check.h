// The checks of the fuzz targets: a broken property stops the run as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace nelk::fuzz {

/// Stops the run with the property's description when it does not hold, so
/// that libFuzzer keeps the input as a crash.
inline void Expect(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "nelk fuzz: property broken: %s\n", property);
  std::abort();
}

}  // namespace nelk::fuzz
