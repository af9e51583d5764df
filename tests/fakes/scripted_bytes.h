// Bytes that arrive at scripted times on the fake clock, and an optional end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_clock.h"

namespace nelk::testing {

/// The input side of a fake line or console: bytes scheduled to arrive at
/// times on the fake clock, and an optional time at which the source ends (the
/// carrier drops, the keyboard closes). It registers itself with the clock as
/// an event source, so a wait ends when the next byte or the end is due; it
/// must therefore live as long as the clock is waited on.
class ScriptedBytes {
 public:
  explicit ScriptedBytes(FakeClock& clock);
  ScriptedBytes(const ScriptedBytes&) = delete;
  ScriptedBytes& operator=(const ScriptedBytes&) = delete;

  /// Schedules the bytes to arrive `after` seconds from now (0: at once), after
  /// every byte already scheduled.
  void Type(std::string_view bytes, double after);
  /// Schedules the end `after` seconds from now (replacing an earlier one).
  void EndAfter(double after);

  /// Appends to `queue`, in order, every scheduled byte whose time has come.
  void Arrive(std::string& queue);
  /// True once the scheduled end has come (never without one).
  bool Ended() const;
  /// The time of the next byte not yet arrived, or of the end when that is
  /// sooner; nullopt when neither is scheduled.
  std::optional<double> NextEventTime() const;

 private:
  struct Arrival {
    double at;
    char byte;
  };

  FakeClock& clock_;
  std::vector<Arrival> script_;  // in order of arrival
  size_t next_ = 0;
  std::optional<double> endAt_;
};

/// Removes the first byte of a queue that Arrive fills and returns it (0-255);
/// -1 when the queue is empty.
int TakeFirstByte(std::string& queue);

}  // namespace nelk::testing
