// A caller's line that marks every look for a key in what was sent, and answers one look with a stop key.
#include "fakes/look_log.h"

namespace nelk::testing {

size_t LookLog::Send(std::string_view bytes) {
  const size_t taken = line_->Send(bytes);
  betweenLooks_.back().append(bytes.substr(0, taken));
  ++texts_;
  return taken;
}

int LookLog::Receive() {
  betweenLooks_.emplace_back();
  constexpr int kCtrlX = 24;
  return ++looks_ == stopAt_ ? kCtrlX : line_->Receive();
}

}  // namespace nelk::testing
