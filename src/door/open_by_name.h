// Main command 3: an item opened by its file name.
#pragma once

#include <string_view>

#include "door/call.h"

namespace nelk {

/// The name an item is opened by: its key without trailing blanks, without
/// the directory letter when DIR.FIL is in use, and without its extension;
/// empty when the key is too short to lose them.
std::string NameOfKey(std::string_view key, bool hasLetter);

/// Asks for item names until the answer is empty; the first item whose name
/// equals the answer's first 8 characters is shown by the text viewer.
void OpenByNameCommand(Call& call);

}  // namespace nelk
