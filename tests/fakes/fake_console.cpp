// A scripted local console for in-process tests.
#include "fakes/fake_console.h"

namespace nelk::testing {

FakeConsole::FakeConsole(FakeClock& clock) : clock_(clock) {
  clock_.AddEventSource([this]() -> std::optional<double> {
    std::optional<double> next;
    if (next_ < script_.size()) next = script_[next_].at;
    if (closeAt_ && (!next || *closeAt_ < *next)) next = closeAt_;
    return next;
  });
}

void FakeConsole::Type(std::string_view keys, double after) {
  const double at = clock_.Monotonic() + after;
  for (const char c : keys) script_.push_back({at, c});
}

void FakeConsole::CloseAfter(double after) { closeAt_ = clock_.Monotonic() + after; }

void FakeConsole::Arrive() {
  while (next_ < script_.size() && script_[next_].at <= clock_.Monotonic()) {
    keys_.push_back(script_[next_++].key);
  }
}

bool FakeConsole::KeyWaiting() {
  Arrive();
  return !keys_.empty();
}

int FakeConsole::ReadKey() {
  Arrive();
  if (keys_.empty()) return -1;
  const auto key = static_cast<unsigned char>(keys_.front());
  keys_.erase(0, 1);
  return key;
}

void FakeConsole::FlushKeys() {
  Arrive();
  keys_.clear();
}

bool FakeConsole::Closed() {
  Arrive();
  return closeAt_ && clock_.Monotonic() >= *closeAt_ && keys_.empty();
}

}  // namespace nelk::testing
