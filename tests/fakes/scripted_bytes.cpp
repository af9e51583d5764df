// Bytes that arrive at scripted times on the fake clock, and an optional end.
#include "fakes/scripted_bytes.h"

namespace nelk::testing {

ScriptedBytes::ScriptedBytes(FakeClock& clock) : clock_(clock) {
  clock_.AddEventSource([this] { return NextEventTime(); });
}

void ScriptedBytes::Type(std::string_view bytes, double after) {
  const double at = clock_.Monotonic() + after;
  for (const char c : bytes) script_.push_back({at, c});
}

void ScriptedBytes::EndAfter(double after) { endAt_ = clock_.Monotonic() + after; }

void ScriptedBytes::Arrive(std::string& queue) {
  // Stops at the first byte not yet due, so bytes keep the order of the Type calls: after
  // Type("a", 5) and Type("b", 1), b arrives with a at 5 s. Equality counts as due because
  // FakeClock::Wait stops exactly at the event's time.
  while (next_ < script_.size() && script_[next_].at <= clock_.Monotonic()) {
    queue.push_back(script_[next_++].byte);
  }
}

bool ScriptedBytes::Ended() const { return endAt_ && clock_.Monotonic() >= *endAt_; }

std::optional<double> ScriptedBytes::NextEventTime() const {
  std::optional<double> next;
  if (next_ < script_.size()) next = script_[next_].at;
  if (endAt_ && (!next || *endAt_ < *next)) next = endAt_;
  return next;
}

int TakeFirstByte(std::string& queue) {
  if (queue.empty()) return -1;
  // The cast keeps byte 0xFF at 255; as a signed char it would be -1, the answer for an empty
  // queue.
  const auto byte = static_cast<unsigned char>(queue.front());
  queue.erase(0, 1);
  return byte;
}

}  // namespace nelk::testing
