// The watchdog: once a second between the door's steps, it watches carrier, time and idleness.
#include "door/watchdog.h"

#include <csignal>
#include <string>

#include "door/exit_door.h"
#include "door/log.h"
#include "door/logoff.h"
#include "door/pause.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr std::string_view kCarrierDropped = "-- CARRIER DROPPED --";
constexpr std::string_view kLocalConsoleClosed = "-- LOCAL CONSOLE CLOSED --";

// Marks a tick as running for as long as it lives, also when the tick ends the door.
class InsideTick {
 public:
  explicit InsideTick(Watchdog& watchdog) : watchdog_(watchdog) { watchdog_.inside = true; }
  ~InsideTick() { watchdog_.inside = false; }
  InsideTick(const InsideTick&) = delete;
  InsideTick& operator=(const InsideTick&) = delete;

 private:
  Watchdog& watchdog_;
};

}  // namespace

void CarrierLost(Call& call) {
  // The call is ending: no tick may start from the operations below.
  call.watchdog.inside = true;
  LocalPrint(call.io, "\f" + std::string(kCarrierDropped) + std::string(kLineEnd));
  WriteLog(call, kCarrierDropped);
  DeinitDriver(call.io);
  ExitDoor(call);
}

namespace {

std::string SignalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "signal " + std::to_string(sig);
  }
}

}  // namespace

void StartWatchdog(Call& call) {
  const double now = call.io.clock->Monotonic();
  call.watchdog.running = true;
  call.watchdog.nextTick = now + 1.0;
  call.watchdog.lastKey = now;
}

void NoteKey(Call& call) { call.watchdog.lastKey = call.io.clock->Monotonic(); }

bool TickDue(Call& call) {
  const Watchdog& watchdog = call.watchdog;
  // Asked after every caller operation: the cheap coarse clock rules out a
  // tick that is still more than its lag away, the exact one decides.
  Clock& clock = *call.io.clock;
  return watchdog.running && !watchdog.inside &&
         clock.CoarseMonotonic() >= watchdog.nextTick - kCoarseLagSeconds &&
         clock.Monotonic() >= watchdog.nextTick;
}

void CheckSignal(Call& call) {
  const int sig = TakeSignal();
  if (sig == 0) return;
  if (sig == SIGHUP && call.state.port != kLocalPort) CarrierLost(call);
  call.watchdog.inside = true;  // the call is ending: no tick from here on
  if (sig == SIGHUP) {
    WriteLog(call, kLocalConsoleClosed);
    ExitDoor(call);
  }
  WriteLog(call, "-- ENDED BY " + SignalName(sig) + " --");
  ExitDoor(call, kExitNormal, sig);
}

void CheckEnds(Call& call) {
  CheckSignal(call);
  if (call.state.port == kLocalPort && call.console->Closed()) {
    call.watchdog.inside = true;
    WriteLog(call, kLocalConsoleClosed);
    ExitDoor(call);
  }
}

void Checkpoint(Call& call, QueuedOutput output) {
  if (call.watchdog.inside) return;
  CheckSignal(call);
  if (TickDue(call)) WatchdogTick(call, output);
}

namespace {

bool IdleTooLong(Call& call) {
  const double limit = call.state.idleLimit;
  return limit > 0 && call.io.clock->Monotonic() - call.watchdog.lastKey >= limit;
}

// The end of the caller's time: the notice, a pause to read it, and the
// log-off. No question: a caller who could answer "stay" would have no limit.
[[noreturn]] void TimeUp(Call& call) {
  SendText(call.io, std::string(kLineEnd) + "\a" + call.prompts[21]);
  Pause(call, 2);
  LogOffCaller(call, call.state.displayMode);
}

}  // namespace

void WatchdogTick(Call& call, QueuedOutput output) {
  const InsideTick inside(call.watchdog);
  call.watchdog.nextTick += 1.0;
  // What a long step (a search, a long read) has queued reaches the caller
  // at least once a second.
  if (output == QueuedOutput::kWritten) FlushOutput(call.io);
  if (CarrierDetect(call.io) == 0) CarrierLost(call);
  CallState& state = call.state;
  state.timeLeft -= 1;
  // Equality, as the count goes: no limit (0) passes 0 at the first tick and
  // never meets it again; a limit of 2 minutes or less gives no warning.
  if (state.timeLeft == 120) {
    SendText(call.io, call.prompts[19] + "\a 2 " + call.prompts[20] + std::string(kLineEnd));
  }
  if (state.timeLeft == 0 || IdleTooLong(call)) TimeUp(call);
}

}  // namespace nelk
