// The main command loop: the menu, the caller's answer, the nine commands.
#pragma once

#include <string_view>

#include "door/call.h"

namespace nelk {

/// The command slot (1 to 9) whose key is the answer's first character, or 0.
int CommandSlot(const CommandKeys& keys, std::string_view answer);

/// One pass: the menu (full or prompt only), the answer, the command.
void MainLoopPass(Call& call);

/// Runs passes for the rest of the call; an error that no command handles is
/// logged as "ERROR:  CODE=" with its number and the loop goes on. A second
/// error with no answer taken since the first ends the door as a fatal end,
/// since it would recur at every pass. Ends only by ending the door.
[[noreturn]] void MainLoop(Call& call);

}  // namespace nelk
