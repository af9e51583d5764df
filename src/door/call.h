// One call of the door: its state, its line and console, and the watchdog.
#pragma once

#include <memory>

#include "door/call_state.h"
#include "platform/caller_io.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/line.h"

namespace nelk {

/// The one-second watchdog's own state.
struct Watchdog {
  bool running = false;
  bool inside = false;   // a tick is running: no second one starts
  double nextTick = 0;   // monotonic seconds
};

/// Everything of one call, passed by reference to the door's operations.
struct Call {
  CallState state;
  DosDrives drives;
  std::unique_ptr<Line> line;
  std::unique_ptr<Console> console;
  CallerIo io;
  Watchdog watchdog;
  bool logWarningShown = false;  // the sysop was told once that NELK.LOG fails
};

}  // namespace nelk
