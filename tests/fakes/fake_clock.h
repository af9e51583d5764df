// A clock for tests: time moves only when the door waits.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.h"

namespace nelk::testing {

/// Monotonic time starts at 1000 s and moves only in Wait: to the end of the
/// timeout, or earlier to the next event a fake line or console has scheduled.
/// A wait without timeout and without any scheduled event would block for
/// ever, so it fails the test instead.
class FakeClock final : public Clock {
 public:
  double Monotonic() override { return now_; }
  double CoarseMonotonic() override { return now_ - coarseLag_; }
  std::tm LocalNow() override { return local_; }
  void Wait(std::span<const int> fds, double timeoutSeconds) override;

  /// A source of events: returns the monotonic time of its next event, if any.
  void AddEventSource(std::function<std::optional<double>()> next) {
    sources_.push_back(std::move(next));
  }
  void Advance(double seconds) { now_ += seconds; }
  void SetLocalTime(const std::tm& when) { local_ = when; }
  /// How far CoarseMonotonic() stays behind Monotonic() (0 at first).
  void SetCoarseLag(double seconds) { coarseLag_ = seconds; }
  int waits() const { return waits_; }
  double waited() const { return waited_; }

 private:
  double now_ = 1000.0;
  double coarseLag_ = 0;
  std::tm local_{};
  std::vector<std::function<std::optional<double>()>> sources_;
  int waits_ = 0;
  double waited_ = 0;
};

}  // namespace nelk::testing
