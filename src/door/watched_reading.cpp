// Reading a file of any size while the door keeps hearing its clock, signals and stop keys.
#include "door/watched_reading.h"

#include "door/input_line.h"
#include "door/watchdog.h"

namespace nelk {

void TurnDuringRead(Call& call) {
  Checkpoint(call, QueuedOutput::kWritten);
  if (TakeStopKey(call)) throw StopKeyDuringRead{};
}

WatchedSource WatchedForCall(Call& call, ByteSource& file) {
  return WatchedSource(file, kReadTurnBytes, [&call] { TurnDuringRead(call); });
}

}  // namespace nelk
