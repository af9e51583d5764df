// ANSI colour sequences taken out of screen texts for callers in ASCII mode.
#pragma once

#include <string>
#include <string_view>

namespace nelk {

/// Removes, again and again, everything from the first ESC through the first
/// "m" (lower case) at or after it, whatever lies between. An ESC with no "m"
/// after it ends the removal: it and the rest of the text stay.
void StripAnsi(std::string& text);

/// StripAnsi on each line of `lines` by itself, where every LF ends a line
/// (the LF and the bytes after it up to the next ESC stay as they are): what
/// the lines give when each is cleaned alone, without cutting them apart.
std::string StripAnsiByLine(std::string_view lines);

}  // namespace nelk
