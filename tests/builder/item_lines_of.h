// The two index lines of an item's bytes as the line reader reads them, for comparisons.
#pragma once

#include <string>

#include "builder/item_lines.h"
#include "shared/line_reader.h"

namespace nelk {

/// What ReadItemLines gives for a whole file of these bytes.
inline ItemLines ItemLinesOf(const std::string& bytes, ItemMode mode) {
  StringSource source(bytes);
  LineReader lines(source);
  return ReadItemLines(lines, mode);
}

}  // namespace nelk
