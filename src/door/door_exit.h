// The end of the door, carried up to main so that everything is put back on the way.
#pragma once

namespace nelk {

/// Thrown by ExitDoor: the exit status, and the signal to raise again once the
/// terminals and the line are restored (0: none).
struct DoorExit {
  int status = 0;
  int signal = 0;
};

/// Exit statuses of the door.
inline constexpr int kExitNormal = 0;  // log-off, carrier loss, time-up, help
inline constexpr int kExitFatal = 1;   // a missing or bad operator file, the driver check

}  // namespace nelk
