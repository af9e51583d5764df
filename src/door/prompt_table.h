// The forty prompt lines of LINES_<letter>.FIL.
#pragma once

#include <string_view>

#include "door/call.h"

namespace nelk {

/// Prompt line 41 when the LINES file ends after line 40.
inline constexpr std::string_view kNoFurtherHitText = "No further hit.";

/// Reads LINES_<letter>.FIL into the prompt table as twenty pairs: each odd
/// line whole, each even line as one field; then line 41 whole, or
/// kNoFurtherHitText when the file has no more. With mode "ASC" the ANSI
/// sequences are taken out of all the texts. A file that is missing or
/// shorter than forty lines ends the door.
void LoadPromptTable(Call& call, std::string_view letter, std::string_view mode);

/// Key k (from 1) of a key line: its k-th character, or an empty text beyond its end.
std::string KeyOf(std::string_view keyLine, size_t k);

}  // namespace nelk
