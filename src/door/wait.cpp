// The door's waits: blocked in poll() until a key, a signal or the next tick.
#include "door/wait.h"

#include <algorithm>

#include "door/screen_size.h"
#include "door/watchdog.h"

namespace nelk {
namespace {

// While no tick bounds a wait, a caller on a line is still looked at this often
// (a serial line's carrier does not wake poll()).
constexpr double kCarrierLookSeconds = 1.0;

}  // namespace

void WaitForKey(Call& call) {
  const bool onLine = call.state.port != kLocalPort;
  const Watchdog& watchdog = call.watchdog;
  const bool ticking = watchdog.running && !watchdog.inside;
  double timeout = onLine ? kCarrierLookSeconds : -1;
  if (ticking) timeout = std::max(0.0, watchdog.nextTick - call.io.clock->Monotonic());
  // A keyboard that has ended would leave nothing to wake the wait in local
  // mode: the call ends before it.
  CheckEnds(call);
  WaitForInput(call.io, WaitOn::LineAndConsole, timeout);
  CheckEnds(call);
  TakeReportedWindowSize(call);  // a resized window counts from the next page
  if (onLine && !ticking && call.line != nullptr && !call.line->Carrier()) CarrierLost(call);
}

}  // namespace nelk
