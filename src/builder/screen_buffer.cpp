// The bytes of a screen held back and written a block at a time.
#include "builder/screen_buffer.h"

#include <utility>

namespace nelk {

ScreenBuffer::ScreenBuffer(ScreenSink sink, size_t blockSize)
    : sink_(std::move(sink)), blockSize_(blockSize) {
  pending_.reserve(blockSize);
}

ScreenBuffer::~ScreenBuffer() { Flush(); }

void ScreenBuffer::Append(std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) pending_.append(part);
  if (pending_.size() >= blockSize_) Flush();
}

void ScreenBuffer::Flush() {
  if (pending_.empty()) return;
  sink_(pending_);
  pending_.clear();
}

}  // namespace nelk
