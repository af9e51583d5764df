// The one way out of the door: back to the starting directory, then the end.
#include "door/exit_door.h"

namespace nelk {

void ExitDoor(Call& call, int status, int signal) {
  const CallState& state = call.state;
  // A host may stop reading the caller's terminal the moment the door ends:
  // the exit screen must have been taken by then. A terminal told ANSI can
  // be asked; any other is not sent a sequence it would print.
  if (status == kExitNormal && signal == 0) {
    AwaitOutputTaken(call.io, kOutputTakenSeconds, state.displayMode == "ANS");
  }
  if (state.homeDirectory) {
    SelectDrive(call.drives, state.homeDrive);
    ChangeDir(call.drives, "\\" + *state.homeDirectory);
  }
  throw DoorExit{status, signal};
}

}  // namespace nelk
