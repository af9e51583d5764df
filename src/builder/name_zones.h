// The item names in the window: 14-column zones, five to a row.
#pragma once

#include <string>
#include <vector>

namespace nelk {

/// The bytes that write the names into the window from its first column:
/// each name, then blanks up to the next zone (columns 1, 15, 29, 43, 57);
/// where the next zone would start at column 71 or later, CR LF instead.
std::string NameWindowBytes(const std::vector<std::string>& names);

/// The rows those bytes make, without trailing blanks.
std::vector<std::string> NameRows(const std::vector<std::string>& names);

}  // namespace nelk
