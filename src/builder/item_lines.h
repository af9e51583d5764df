// The two lines of an item file the index takes: keywords and title, by item mode.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "shared/line_reader.h"

namespace nelk {

/// Which item files a run indexes and which of their lines holds what.
enum class ItemMode {
  kTxt,  // *.TXT: keywords first, then the title
  kSda,  // *.SDA: the title first, then the keywords
};

/// The extension of the item files of a mode.
std::string_view ItemExtension(ItemMode mode);

/// An item's keyword and title lines, blanks trimmed at both ends.
struct ItemLines {
  std::string keywords;
  std::string title;
};

/// The first two lines of an item (a missing line is empty), trimmed and
/// put in their places for the mode. Failures of the source pass through.
ItemLines ReadItemLines(LineReader& lines, ItemMode mode);

/// Opens the item file by its host path and reads its two lines. Throws
/// HostError when it cannot be opened or read.
ItemLines ReadItemFile(std::string hostPath, ItemMode mode);

}  // namespace nelk
