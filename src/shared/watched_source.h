// A byte source that gives its reader's caller a turn during long reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "shared/line_reader.h"

namespace nelk {

/// Passes reads on to another source and calls `turn` each time another
/// `every` bytes have been read, so that a program reading a file of many
/// gigabytes still hears what it must hear meanwhile (a clock, a signal, a
/// key). Small files, read in less than `every` bytes, never call it.
/// Whatever `turn` throws passes through the read.
class WatchedSource final : public ByteSource {
 public:
  WatchedSource(ByteSource& inner, size_t every, std::function<void()> turn)
      : inner_(inner), every_(every), turn_(std::move(turn)) {}

  size_t Read(char* buffer, size_t size) override {
    if (sinceTurn_ >= every_) {
      sinceTurn_ = 0;
      turn_();
    }
    const size_t got = inner_.Read(buffer, size);
    sinceTurn_ += got;
    bytesRead_ += got;
    return got;
  }
  void Seek(uint64_t offset) override { inner_.Seek(offset); }

  /// How many bytes have been read through it in all.
  uint64_t bytesRead() const { return bytesRead_; }

 private:
  ByteSource& inner_;
  const size_t every_;
  std::function<void()> turn_;
  size_t sinceTurn_ = 0;
  uint64_t bytesRead_ = 0;
};

}  // namespace nelk
