// The door's waits: blocked in poll() until a key, a signal or the next tick.
#pragma once

#include "door/call.h"

namespace nelk {

/// Waits until a key may have come on the line or at the local keyboard, or
/// the watchdog's next tick is due, whichever is first; then acts on a signal
/// or a closed local keyboard. Inside a tick (which waits for no other tick)
/// a caller on a line is still watched: a lost carrier ends the door.
void WaitForKey(Call& call);

}  // namespace nelk
