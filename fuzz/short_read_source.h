// A byte source for the fuzz targets that hands out its bytes in short reads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "shared/line_reader.h"

namespace nelk::fuzz {

/// Gives its bytes at most `most` at a time, so that a reader's blocks end
/// anywhere: inside lines, words, CR LF pairs and NUL runs.
class ShortReadSource final : public ByteSource {
 public:
  ShortReadSource(std::string bytes, size_t most) : bytes_(std::move(bytes)), most_(most) {}
  size_t Read(char* buffer, size_t size) override {
    if (pos_ >= bytes_.size()) return 0;
    const size_t n = std::min({size, most_, bytes_.size() - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  void Seek(uint64_t offset) override { pos_ = static_cast<size_t>(offset); }

 private:
  std::string bytes_;
  size_t most_;
  size_t pos_ = 0;
};

}  // namespace nelk::fuzz
