// The reader of item files: their two index lines, mostly from the first block alone.
#pragma once

#include <memory>
#include <string>

#include "builder/item_lines.h"
#include "platform/directory_handle.h"
#include "platform/item_library.h"

namespace nelk {

/// The size of the first read of an item file: the first block a LineReader
/// reads, so a file read either way sees the same reads.
inline constexpr size_t kItemFirstBlockSize = 4 * 1024;

/// Reads the keyword and title lines of one item file after another. Each
/// file gets one read of its first block into a buffer kept for the next
/// file; only when that block does not decide the lines does a LineReader go
/// on from it, with the same reads it would have made from the start.
class ItemFileReader {
 public:
  explicit ItemFileReader(ItemMode mode);

  /// The two lines of the item of that host name in the directory (opened
  /// by the search), one of the library's. Throws HostError when it cannot
  /// be opened or read, or is no item (see HostFile::OpenItemIn).
  ItemLines Read(const ItemLibrary& library, const DirectoryHandle& directory,
                 const std::string& hostName);

 private:
  ItemMode mode_;
  std::unique_ptr<char[]> block_;
};

}  // namespace nelk
