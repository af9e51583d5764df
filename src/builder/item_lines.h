// The two lines of an item file the index takes: keywords and title, by item mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/line_reader.h"

namespace nelk {

/// Which item files a run indexes and which of their lines holds what.
enum class ItemMode {
  kTxt,  // *.TXT: keywords first, then the title
  kSda,  // *.SDA: the title first, then the keywords
};

/// The extension of the item files of a mode.
std::string_view ItemExtension(ItemMode mode);

/// An item's keyword and title lines, blanks trimmed at both ends, in CP437
/// as the line reader gives them (a UTF-8 item's turned into it).
struct ItemLines {
  std::string keywords;
  std::string title;
};

/// The first two lines of an item (a missing line is empty; of a longer
/// line its first 64 KiB), trimmed and
/// put in their places for the mode. Failures of the source pass through.
ItemLines ReadItemLines(LineReader& lines, ItemMode mode);

/// The same two lines taken straight from the first block read of an item
/// file (an empty block is an empty file), when that block alone decides
/// them as a LineReader would read them, and the reader would not read past
/// the block for them. Nothing when it does not: a line goes on past the
/// block, or the lines hold NUL bytes or an LF right before their CR.
std::optional<ItemLines> ItemLinesOfFirstBlock(std::string_view block, ItemMode mode);

}  // namespace nelk
