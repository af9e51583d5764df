// ANSI colour sequences taken out of screen texts for callers in ASCII mode.
#pragma once

#include <string>

namespace nelk {

/// Removes, again and again, everything from the first ESC through the first
/// "m" (lower case) at or after it, whatever lies between. An ESC with no "m"
/// after it ends the removal: it and the rest of the text stay.
void StripAnsi(std::string& text);

}  // namespace nelk
