// The find command: the area list, the search words, and the search of keywords and texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "door/call.h"

namespace nelk {

/// Whether a search looks at the keywords only or also at the item texts.
enum class FindMode { kKeywordsOnly, kFullText };

/// The find command: asks for search words until the answer is empty; shows
/// the area list first (keyword search only), searches, and offers the hits.
void FindCommand(Call& call, FindMode mode);

/// Fills the hit list with the items matching the caller's text: by their
/// keywords, and in full-text mode by one line of their file holding every
/// word. A stop key between two scanned files ends the search.
void SearchItems(Call& call, FindMode mode, std::string_view text);

/// The most worker threads of one full-text search: a few, as many doors
/// may search at once on one host. The scan runs fewer when the door may
/// use fewer CPUs or while it has read little (ParallelScan).
inline constexpr size_t kMostScanWorkers = 8;

}  // namespace nelk
