// The text viewer: an item or the help file, page by page, with going back.
#pragma once

#include <string>
#include <string_view>

#include "door/call.h"

namespace nelk {

/// Shows item `record` (a BASE.FIL record number), or the help file of the
/// set when record is 0, page by page in the given mode ("ANS" or "ASC"),
/// until the caller leaves it or breaks off (or logs off from it).
void ShowText(Call& call, size_t record, std::string_view mode);

/// Main command 4: the item read last, again; prompt line 22 when none was.
void ReadLastItem(Call& call);

/// Main command 6: the help file HELP_<letter>.TXT.
void ShowHelp(Call& call);

/// The colour a line leaves in force: from its last ESC through the first
/// "m" after it; a line without ESC, or whose last ESC has no "m" after it,
/// leaves the colour as it was.
std::string LastColourOf(std::string_view line, const std::string& before);

}  // namespace nelk
