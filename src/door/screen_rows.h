// How many rows of the caller's screen a text line takes when it wraps.
#pragma once

#include <cstddef>
#include <string_view>

namespace nelk {

/// The columns a line fills on the caller's screen: every CP437 byte is one
/// column, a tab goes on to the next multiple of 8, escape sequences (ESC [
/// parameters and a final byte, and the short ESC sequences) and the other
/// control bytes take none.
size_t ScreenColumns(std::string_view line);

/// The rows the line takes on a screen of the given width: its columns over
/// the width, rounded up, and at least 1 (an empty line takes a row too). A
/// width below 1 (not known) wraps nothing: 1 row.
size_t ScreenRows(std::string_view line, int width);

}  // namespace nelk
