// The caller's answers: one typed line, and the stop keys of long outputs.
#pragma once

#include <string>
#include <string_view>

#include "door/call.h"

namespace nelk {

/// The answer InputLine gives when the caller broke off with ^C or ^K.
inline constexpr std::string_view kBreakMark = "\xff";
/// The longest answer: the input ends by itself at its 71st byte.
inline constexpr size_t kMaxAnswer = 71;

/// Reads one line from the caller or the local keyboard, with echo and
/// backspace; what was typed before it started is thrown away. The answer
/// comes without leading blanks and with a to z in capitals; kBreakMark after
/// ^C or ^K on the line. Blocks (never spins) while no key comes.
std::string InputLine(Call& call);

/// True when a stop key (^C, ^K, ^X, ESC) was waiting. Never waits; a key that
/// is not a stop key is taken and lost.
bool CheckAbortKey(Call& call);

}  // namespace nelk
