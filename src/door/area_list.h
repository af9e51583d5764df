// The area list: the area file shown to the caller before the keyword search, with its stop keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "door/call.h"

namespace nelk {

/// The area file of the caller's set: AREAS_<set letter>.TXT.
std::string AreaFileName(const Call& call);

/// Shows the area file after a form feed, line by line as the operator's text
/// files are read (ANSI colours taken out in ASCII mode), each line ended by
/// LF CR, until its end or a stop key, then an empty line; no pauses, it
/// scrolls. A stop key is looked for after the first line and then after
/// every line that completes 2 KiB of output since the previous look. A file
/// that cannot be opened or read throws HostError, for the general handling.
void ShowAreaList(Call& call);

/// The length of the longest start of bytes made of whole lines that each end
/// in an LF alone (the way Linux editors write them) and hold no CR, no NUL,
/// no byte 26 and no byte 255, the byte after the last LF known and no CR:
/// lines the line reader cuts there. 0 when the bytes do not begin so.
size_t LfLinesLength(std::string_view bytes);

/// The length of the longest start of bytes made of whole lines that each end
/// in CR LF and hold no other CR or LF, no NUL, no byte 26 and no byte 255:
/// lines that reach the caller as they are, with only their ends turned into
/// LF CR. 0 when the first line is not such a line.
size_t PlainLinesLength(std::string_view bytes);

}  // namespace nelk
