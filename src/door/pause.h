// The door's timed pause of 2 or 3 seconds.
#pragma once

#include "door/call.h"

namespace nelk {

/// Waits the given seconds, or less: a local key ends it (and stays to be
/// read), and while the watchdog runs a pause made outside it ends when the
/// next tick falls due; that tick then runs. Keys from the line do not end it.
void Pause(Call& call, double seconds);

}  // namespace nelk
