// The bytes of a screen held back and written a block at a time.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "builder/builder_screen.h"

namespace nelk {

/// Gathers a screen's bytes and hands them to the sink once a block is full
/// or when flushed, so that a run writes once for many items instead of once
/// for each. Whatever is held is flushed when the buffer goes away.
class ScreenBuffer {
 public:
  ScreenBuffer(ScreenSink sink, size_t blockSize);
  ~ScreenBuffer();
  ScreenBuffer(const ScreenBuffer&) = delete;
  ScreenBuffer& operator=(const ScreenBuffer&) = delete;

  /// Appends the parts one after another; then a full block goes to the
  /// sink (so a block never ends inside the parts).
  void Append(std::initializer_list<std::string_view> parts);
  /// Hands whatever is held to the sink (nothing when empty).
  void Flush();

 private:
  ScreenSink sink_;
  size_t blockSize_;
  std::string pending_;
};

}  // namespace nelk
