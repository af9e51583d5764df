// The watchdog: once a second between the door's steps, it watches carrier, time and idleness.
#pragma once

#include "door/call.h"

namespace nelk {

/// Starts the one-second watchdog; its first tick falls due a second from now,
/// and the caller's idle time counts from now.
void StartWatchdog(Call& call);

/// Notes that the caller (or the sysop at the console) typed a key now: the
/// idle time counts again from here.
void NoteKey(Call& call);

/// True when the watchdog runs, is not inside a tick, and its tick is due.
bool TickDue(Call& call);

/// Whether a tick writes out the output queued so far. Inside a long step (a
/// read, a scan) it does, so that the caller sees what the step queued. After
/// a caller operation it does not: the text just queued may be a prompt, and
/// the answer prompt clears the input before its text goes out, so that no
/// answer typed to it is cleared.
enum class QueuedOutput { kKept, kWritten };

/// The door's chance between two steps (every caller operation ends with it):
/// acts on a signal and runs the watchdog's tick when it is due. May end the
/// door.
void Checkpoint(Call& call, QueuedOutput output = QueuedOutput::kKept);

/// Acts on a recorded signal: SIGHUP is a hang-up (with a caller on a line
/// the call ends as a lost carrier), SIGINT and SIGTERM end the call. May end
/// the door.
void CheckSignal(Call& call);

/// CheckSignal, and in local mode the end of the local keyboard, which ends
/// the call. Made at every wait. May end the door.
void CheckEnds(Call& call);

/// Ends the call of a caller who is gone: the local screen and the log are
/// told, the line is let go, the door ends.
[[noreturn]] void CarrierLost(Call& call);

/// One tick: the output queued so far is written out (with kWritten), then the carrier test
/// (a lost caller ends the door) and the count of the time left. When the
/// time is up, or no key came for the idle limit, the caller is shown the
/// time-up text (prompt line 21), and after a pause of 2 seconds logged off
/// without the log-off question; the door ends.
void WatchdogTick(Call& call, QueuedOutput output = QueuedOutput::kKept);

}  // namespace nelk
