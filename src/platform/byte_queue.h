// A byte queue of a caller's line: appended at the back, taken from the front.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nelk {

/// A byte queue taken from in pieces of any size, one byte included: the
/// line's output (written out as the descriptor takes it) and its input
/// (read by the door a byte at a time). Taking bytes off the front does not
/// move the rest: the taken front is dropped when bytes are next appended and
/// it is then the larger part, so that each byte is moved at most about once
/// however small the pieces, and the queue holds at most about twice its
/// pending bytes plus the last append, also when a steady stream never lets
/// it run empty.
class ByteQueue {
 public:
  /// The bytes not yet taken, oldest first.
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
