// The reader of item files: their two index lines, mostly from the first block alone.
#pragma once

#include <memory>
#include <string>

#include "builder/item_lines.h"
#include "platform/directory_handle.h"
#include "platform/item_library.h"

namespace nelk {

/// The size of the first read of an item file. It holds the keyword and the
/// title line of nearly every item (the index stores 60 and 70 bytes of
/// them), and the kernel copies no more of the file than that: a larger
/// block costs every item its copy, a line past this one costs one item a
/// second read.
inline constexpr size_t kItemFirstBlockSize = 512;

/// Reads the keyword and title lines of one item file after another. Each
/// file gets one read of its first block into a buffer kept for the next
/// file; only when that block does not decide the lines does a LineReader go
/// on from it: the block's bytes, then the file's from where that read left
/// it.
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
