// The launcher program: the drop file read, the door found and started in the launcher's place.
#include "launcher/launcher_main.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "launcher/caller_descriptor.h"
#include "launcher/connect_back.h"
#include "launcher/door_arguments.h"
#include "launcher/drop_file.h"
#include "launcher/find_door.h"
#include "launcher/launcher_command_line.h"
#include "launcher/launcher_error.h"
#include "platform/host_program.h"

namespace nelk {
namespace {

std::string DoorProgram() {
  const std::string self = OwnProgramPath();
  const char* path = std::getenv("PATH");
  // getenv gives null when PATH is unset, and a string_view must not be built from null; the empty
  // string makes FindDoor look beside the launcher only.
  if (std::optional<std::string> door = FindDoor(self, path != nullptr ? path : "")) return *door;
  throw LauncherError("cannot find the door " + std::string(kDoorProgram) + " beside " +
                      (self.empty() ? std::string("nelkdrop") : self) + " nor on PATH");
}

// Executes the door with its switches; returns only by throwing.
[[noreturn]] void ExecuteDoor(const std::string& program,
                              const std::vector<std::string>& switches) {
  // On success the door has replaced this process, so the throw below is reached only with the
  // error number of a failed start.
  const int err = ExecuteProgram(program, switches);
  throw LauncherError("cannot start " + program + ": " + std::strerror(err));
}

// The drop file is read and the door found before any connection is made, so a failure in either
// leaves the waiting BBS port untouched.
[[noreturn]] void Launch(const LauncherCommandLine& line) {
  const DropFile drop = ReadDropFile(line.dropFile);
  const std::string program = DoorProgram();
  DoorPort port;
  if (line.connectPort) {
    ConnectBack(*line.connectPort, kConnectBackDescriptor);
    // This must name the descriptor ConnectBack was given; the drop file's comm type and handle
    // are not consulted, so even a local call gets -P3.
    port = kConnectBackDescriptor;
  } else {
    port = ChooseDoorPort(drop, CallerDescriptor);
  }
  ExecuteDoor(program, DoorArguments(drop, port, line.doorSwitches));
}

}  // namespace

int RunLauncher(int argc, const char* const* argv) {
  try {
    // With argc 3 this copies argv[1] and argv[2]; with argc 0 the minimum keeps the start from
    // passing the end.
    const LauncherCommandLine line =
        ReadLauncherCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (line.help) {
      std::cout << LauncherUsage() << std::flush;
      return 0;
    }
    Launch(line);
  } catch (const std::exception& error) {  // a LauncherError, or out of memory
    std::cerr << "nelkdrop: " << error.what() << std::endl;
  }
  // Launch never returns normally, so control gets here only from the handler above.
  return kExitLauncherError;
}

}  // namespace nelk
