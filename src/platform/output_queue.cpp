// The bytes queued for a caller's line: appended at the back, written out from the front.
#include "platform/output_queue.h"

namespace nelk {

std::string& OutputQueue::Tail() {
  if (head_ > 0 && head_ >= size()) {
    bytes_.erase(0, head_);
    head_ = 0;
  }
  return bytes_;
}

void OutputQueue::Consume(size_t n) {
  head_ += n;
  if (head_ >= bytes_.size()) Clear();
}

void OutputQueue::Clear() {
  bytes_.clear();
  head_ = 0;
}

}  // namespace nelk
