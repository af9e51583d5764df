// The door's timed pause of 2 or 3 seconds.
#include "door/pause.h"

#include <algorithm>

#include "door/watchdog.h"

namespace nelk {

void Pause(Call& call, double seconds) {
  Clock& clock = *call.io.clock;
  const double deadline = clock.Monotonic() + seconds;
  while (!call.console->KeyWaiting() && !TickDue(call)) {
    const double now = clock.Monotonic();
    if (now >= deadline) break;
    double until = deadline;
    if (call.watchdog.running && !call.watchdog.inside) {
      until = std::min(until, call.watchdog.nextTick);
    }
    // The line is not waited on: its keys do not end a pause.
    WaitForInput(call.io, WaitOn::ConsoleOnly, std::max(0.0, until - now));
    CheckEnds(call);
  }
  Checkpoint(call);
}

}  // namespace nelk
