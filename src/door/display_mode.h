// ANSI or ASCII for the caller: the mode switches and the mode command.
#pragma once

#include <string_view>

#include "door/call.h"

namespace nelk {

/// Sets the display mode ("ANS" or "ASC") and the prompt start that goes
/// with it (CR ESC "[K" in ANSI mode, LF CR in ASCII mode), and the line's
/// form with it.
void SetDisplayMode(Call& call, std::string_view mode);

/// Gives the caller's line the form of the call: UTF-8 when that charset is
/// settled, and form feeds as ESC [2J ESC [H while the display mode is ANSI.
void ApplyLineForm(Call& call);

/// The mode command: to ASCII, the caller's colours are reset (ESC "[0m", the
/// only text sent), the colours become empty and the prompt lines lose their
/// ANSI sequences; to ANSI, colours and prompt lines are read again. Either
/// way the keys come from the menu file of the new mode and the change is
/// logged.
void ToggleDisplayMode(Call& call);

}  // namespace nelk
