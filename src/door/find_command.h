// The find command: the area list, the search words, and the search of keywords and texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/call.h"
#include "door/item_scan.h"
#include "platform/host_path_cache.h"
#include "platform/item_library.h"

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

/// True when one line of item n's file holds every word of the scanner. A
/// file that is not there, or is no item of the library (see
/// HostFile::OpenItem), is logged as missing and does not match; so does a
/// file that cannot be read. The item's directory is looked up through paths.
bool ScanItemFile(Call& call, size_t n, ItemScanner& scanner, HostPathCache& paths,
                  const ItemLibrary& library);

}  // namespace nelk
