// The door's timed pause of 2 or 3 seconds.
#pragma once

#include "door/call.h"

namespace nelk {

/// Waits the given seconds, so that a notice can be read, or less: a key from
/// the caller or the local keyboard ends it, and stays to begin the next
/// answer. The watchdog's ticks that fall due meanwhile run as usual.
void Pause(Call& call, double seconds);

}  // namespace nelk
