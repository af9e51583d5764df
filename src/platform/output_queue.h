// The bytes queued for a caller's line: appended at the back, written out from the front.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nelk {

/// A byte queue that is written out in pieces of any size. Taking bytes off
/// the front does not move the rest: the written front is dropped only when
/// bytes are next appended and it is then the larger part, so that each byte
/// is moved at most about once however small the pieces.
class OutputQueue {
 public:
  /// The bytes not yet written, oldest first.
  std::string_view Pending() const { return std::string_view(bytes_).substr(head_); }
  size_t size() const { return bytes_.size() - head_; }
  bool empty() const { return size() == 0; }

  /// The string to append new bytes to (directly, or by an escaping that
  /// appends).
  std::string& Tail();
  /// Takes the first n pending bytes off the queue (n <= size()).
  void Consume(size_t n);
  /// Throws away everything.
  void Clear();

 private:
  std::string bytes_;
  size_t head_ = 0;  // bytes at the front of bytes_ already taken off
};

}  // namespace nelk
