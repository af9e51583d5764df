// The clock: monotonic time for the watchdog, local time for logs, and waiting.
#pragma once

#include <ctime>
#include <span>

namespace nelk {

/// How far CoarseMonotonic() may fall behind Monotonic() at most: the system's
/// coarse clock moves once a kernel tick (1 to 10 ms); the bound leaves room.
inline constexpr double kCoarseLagSeconds = 0.1;

/// Time and waiting. The real clock is the system's (SystemClock); tests use a
/// fake one that moves only when the door waits.
class Clock {
 public:
  virtual ~Clock() = default;

  /// Seconds on a monotonic scale (for ticks and timeouts).
  virtual double Monotonic() = 0;
  /// Monotonic() read more cheaply and more coarsely: never ahead of it, and
  /// behind it by no more than kCoarseLagSeconds. By default Monotonic() itself.
  virtual double CoarseMonotonic() { return Monotonic(); }
  /// The local date and time, for log lines.
  virtual std::tm LocalNow() = 0;
  /// Blocks until one of the descriptors (entries of -1 are skipped) has
  /// input or a hang-up, or until timeoutSeconds have passed (negative: no
  /// timeout). A signal ends the wait early.
  virtual void Wait(std::span<const int> fds, double timeoutSeconds) = 0;
};

/// The system's clock: CLOCK_MONOTONIC (and its coarse form), localtime_r and poll().
class SystemClock final : public Clock {
 public:
  double Monotonic() override;
  double CoarseMonotonic() override;
  std::tm LocalNow() override;
  void Wait(std::span<const int> fds, double timeoutSeconds) override;
};

}  // namespace nelk
