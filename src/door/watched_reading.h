// Reading a file of any size while the door keeps hearing its clock, signals and stop keys.
#pragma once

#include <cstddef>

#include "door/call.h"
#include "shared/watched_source.h"

namespace nelk {

/// How many bytes of one file are read between two turns of the door.
inline constexpr size_t kReadTurnBytes = 1024 * 1024;

/// Thrown from inside a read when the caller pressed a stop key during it.
struct StopKeyDuringRead {};

/// The door's turn during a long read: the watchdog's tick when due (a lost
/// carrier, the time limit, a signal end the call from there) and a look for
/// a stop key, which throws StopKeyDuringRead; other keys typed meanwhile stay
/// for the next answer.
void TurnDuringRead(Call& call);

/// The file's source, giving the door its turn (TurnDuringRead) every
/// kReadTurnBytes. A file read in less never takes a turn.
WatchedSource WatchedForCall(Call& call, ByteSource& file);

}  // namespace nelk
