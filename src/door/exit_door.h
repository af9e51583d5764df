// The one way out of the door: back to the starting directory, then the end.
#pragma once

#include "door/call.h"
#include "door/door_exit.h"

namespace nelk {

/// Goes back to the drive and directory the door started in (when NELK had
/// moved it) and ends the door with the given status. Never returns.
[[noreturn]] void ExitDoor(Call& call, int status = kExitNormal, int signal = 0);

}  // namespace nelk
