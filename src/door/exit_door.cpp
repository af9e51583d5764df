// The one way out of the door: back to the starting directory, then the end.
#include "door/exit_door.h"

namespace nelk {

void ExitDoor(Call& call, int status, int signal) {
  const CallState& state = call.state;
  if (state.homeDirectory) {
    SelectDrive(call.drives, state.homeDrive);
    ChangeDir(call.drives, "\\" + *state.homeDirectory);
  }
  throw DoorExit{status, signal};
}

}  // namespace nelk
