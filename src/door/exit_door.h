// The one way out of the door: back to the starting directory, then the end.
#pragma once

#include "door/call.h"
#include "door/door_exit.h"

namespace nelk {

/// How long the end of a call waits at most for the caller's terminal to
/// take the last screen (see AwaitOutputTaken).
inline constexpr double kOutputTakenSeconds = 2.0;

/// Goes back to the drive and directory the door started in (when NELK had
/// moved it) and ends the door with the given status. Never returns. At a
/// normal end without a signal, with the caller still there, the caller's
/// terminal is first given up to kOutputTakenSeconds to take what was sent.
[[noreturn]] void ExitDoor(Call& call, int status = kExitNormal, int signal = 0);

}  // namespace nelk
