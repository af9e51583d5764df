// The door program: the real host wired to start-up, and every end of the call.
#include "door/door_main.h"

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>

#include "door/call.h"
#include "door/door_exit.h"
#include "door/exit_door.h"
#include "door/log.h"
#include "door/main_loop.h"
#include "door/startup.h"
#include "platform/fd_line.h"
#include "platform/host_error.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"
#include "shared/bytes.h"
#include "shared/command_line.h"

namespace nelk {
namespace {

// An error no other handling took: the sysop learns its number in the log and
// what failed on the local screen.
[[noreturn]] void UnhandledError(Call& call, const HostError& error) {
  WriteLog(call, "ERROR:  CODE=" + FormatNumber(error.number()));
  if (call.console) LocalPrint(call.io, error.what());
  ExitDoor(call, kExitFatal);
}

// One call, from start-up to its end; the line and console are put back when
// it returns.
DoorExit RunCall(Clock& clock, int argc, const char* const* argv) {
  const DoorHost host{&clock, OpenLine, OpenLocalConsole, OpenSysopConsole};
  Call call;
  try {
    try {
      StartUp(call, host, CommandLineText(argc, argv), std::getenv("NELK"));
      MainLoop(call);
    } catch (const HostError& error) {
      UnhandledError(call, error);
    } catch (const std::bad_alloc&) {
      UnhandledError(call, HostError(error_number::kOutOfMemory, "Out of memory"));
    }
  } catch (const DoorExit& end) {
    if (call.console) FlushOutput(call.io);
    return end;
  }
  return DoorExit{};
}

}  // namespace

int RunDoor(int argc, const char* const* argv) {
  InstallSignalHandlers();
  SystemClock clock;
  const DoorExit end = RunCall(clock, argc, argv);
  if (end.signal != 0) {
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  return end.status;
}

}  // namespace nelk
