// A byte queue of a caller's line: appended at the back, taken from the front.
#include "platform/byte_queue.h"

namespace nelk {

std::string& ByteQueue::Tail() {
  if (head_ > 0 && head_ >= size()) {
    bytes_.erase(0, head_);
    head_ = 0;
  }
  return bytes_;
}

void ByteQueue::Consume(size_t n) {
  head_ += n;
  if (head_ >= bytes_.size()) Clear();
}

void ByteQueue::Clear() {
  bytes_.clear();
  head_ = 0;
}

}  // namespace nelk
