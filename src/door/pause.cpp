// The door's timed pause of 2 or 3 seconds.
#include "door/pause.h"

#include <algorithm>

#include "door/watchdog.h"

namespace nelk {

namespace {

// Inside a tick no other tick comes, so the pause itself looks at a caller on
// a line this often: a caller gone during the time-up notice ends the door.
constexpr double kCarrierLookSeconds = 0.25;

void CheckCarrierInsideTick(Call& call) {
  if (call.watchdog.inside && call.state.port != kLocalPort && call.line != nullptr &&
      !call.line->Carrier()) {
    CarrierLost(call);
  }
}

}  // namespace

void Pause(Call& call, double seconds) {
  Clock& clock = *call.io.clock;
  const double deadline = clock.Monotonic() + seconds;
  for (;;) {
    if (PeekKey(call.io) != 0) {
      call.keepTypedAhead = true;  // the key is the start of the next answer
      break;
    }
    const double now = clock.Monotonic();
    if (now >= deadline) break;
    double until = deadline;
    if (call.watchdog.running && !call.watchdog.inside) {
      until = std::min(until, call.watchdog.nextTick);
    } else if (call.watchdog.inside && call.state.port != kLocalPort) {
      until = std::min(until, now + kCarrierLookSeconds);
    }
    WaitForInput(call.io, WaitOn::LineAndConsole, std::max(0.0, until - now));
    CheckEnds(call);
    CheckCarrierInsideTick(call);
    Checkpoint(call);  // a tick due during the pause runs, and the pause goes on
  }
  Checkpoint(call);
}

}  // namespace nelk
