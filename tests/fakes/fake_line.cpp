// A scripted caller's line for in-process tests.
#include "fakes/fake_line.h"

namespace nelk::testing {

FakeLine::FakeLine(FakeClock& clock) : clock_(clock) {
  clock_.AddEventSource([this]() -> std::optional<double> {
    std::optional<double> next;
    if (next_ < script_.size()) next = script_[next_].at;
    if (dropAt_ && (!next || *dropAt_ < *next)) next = dropAt_;
    return next;
  });
}

void FakeLine::Type(std::string_view bytes, double after) {
  const double at = clock_.Monotonic() + after;
  for (const char c : bytes) script_.push_back({at, c});
}

void FakeLine::DropCarrierAfter(double after) { dropAt_ = clock_.Monotonic() + after; }

void FakeLine::Arrive() {
  while (next_ < script_.size() && script_[next_].at <= clock_.Monotonic()) {
    const char c = script_[next_++].byte;
    if (c == 3 || c == 11) breakSeen_ = true;
    received_.push_back(c);
  }
}

size_t FakeLine::Send(std::string_view bytes) {
  if (!Carrier()) return 0;
  size_t taken = bytes.size();
  if (failAt_) taken = *failAt_ > sentTotal_ ? std::min(taken, *failAt_ - sentTotal_) : 0;
  sent_.append(bytes.substr(0, taken));
  sentTotal_ += taken;
  unflushed_ += taken;
  return taken;
}

bool FakeLine::ByteWaiting() {
  Arrive();
  return !received_.empty();
}

int FakeLine::Receive() {
  Arrive();
  if (received_.empty()) return -1;
  const auto byte = static_cast<unsigned char>(received_.front());
  received_.erase(0, 1);
  return byte;
}

bool FakeLine::Carrier() { return !dropAt_ || clock_.Monotonic() < *dropAt_; }

bool FakeLine::TakeBreak() {
  Arrive();
  const bool seen = breakSeen_;
  breakSeen_ = false;
  return seen;
}

void FakeLine::PurgeInput() {
  Arrive();
  received_.clear();
  breakSeen_ = false;
  ++purges_;
}

}  // namespace nelk::testing
