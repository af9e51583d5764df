// The screen-length command: how many lines the caller's screen has.
#pragma once

#include "door/call.h"

namespace nelk {

/// Asks for the screen length (prompt line 36) until the answer is 0, empty,
/// or a number of 10 or more given in fewer than three bytes, which becomes
/// the screen length for the rest of the call (a window size the telnet
/// client reports later leaves it); an answer of three bytes or more asks
/// again.
void SetScreenLength(Call& call);

}  // namespace nelk
