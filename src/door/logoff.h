// Log-off: the question, the exit screen and the end of the call.
#pragma once

#include <string_view>

#include "door/call.h"

namespace nelk {

/// Asks the log-off question (prompt line 37, keys in prompt line 38) until
/// the answer is a key or empty. To log off (first key or Enter) the caller is
/// logged off as LogOffCaller does. Returns only when the caller chose to stay.
void Logoff(Call& call, std::string_view mode);

/// Logs the caller off without a question: the exit screen EXIT.<mode> is
/// sent (EXIT.ASC in place of a missing EXIT.ANS, a logged-off line when
/// neither can be read), "* OFFLINE *" is logged and the door ends (exit
/// status 0).
[[noreturn]] void LogOffCaller(Call& call, std::string_view mode);

}  // namespace nelk
