// The clock: monotonic time for the watchdog, local time for logs, and waiting.
#pragma once

#include <ctime>
#include <span>

namespace nelk {

/// Time and waiting. The real clock is the system's (SystemClock); tests use a
/// fake one that moves only when the door waits.
class Clock {
 public:
  virtual ~Clock() = default;

  /// Seconds on a monotonic scale (for ticks and timeouts).
  virtual double Monotonic() = 0;
  /// The local date and time, for log lines.
  virtual std::tm LocalNow() = 0;
  /// Blocks until one of the descriptors (entries of -1 are skipped) has
  /// input or a hang-up, or until timeoutSeconds have passed (negative: no
  /// timeout). A signal ends the wait early.
  virtual void Wait(std::span<const int> fds, double timeoutSeconds) = 0;
};

/// The system's clock: CLOCK_MONOTONIC, localtime_r and poll().
class SystemClock final : public Clock {
 public:
  double Monotonic() override;
  std::tm LocalNow() override;
  void Wait(std::span<const int> fds, double timeoutSeconds) override;
};

}  // namespace nelk
