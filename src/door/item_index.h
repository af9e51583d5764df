// The door's side of the database: the directory list, the keywords in memory, item paths.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_file.h"
#include "platform/item_library.h"
#include "shared/directory_list.h"
#include "shared/index_record.h"

namespace nelk {

struct Call;

/// The most directories and items the door takes from DIR.FIL and BASE.FIL.
inline constexpr size_t kMaxDoorDirectories = 49;
inline constexpr size_t kMaxItems = 1104;

/// The door's copy of DIR.FIL: whether it existed at start-up (then every key
/// of BASE.FIL begins with a directory letter), and directories 1 to 49.
struct DirectoryList {
  bool present = false;
  std::vector<DirectoryEntry> entries;  // entries[k - 1] is directory k
  size_t count() const { return entries.size(); }
};

/// The keywords of every item, held for the keyword search (entry i - 1 is
/// record i, trailing blanks removed, folded to capitals), the stored names
/// of the items' files (trailing blanks removed) for the full-text search,
/// and BASE.FIL kept open for the whole call, so every record the call reads
/// comes from the index it loaded even while the index is rebuilt.
struct ItemIndex {
  std::vector<std::string> keywords;
  std::vector<std::string> names;
  std::optional<HostFile> file;
  size_t itemCount() const { return keywords.size(); }
};

/// Reads DIR.FIL from the index directory when it exists: at most 49
/// directories, lines parsed as the builder parses them, no further check.
void LoadDirectoryList(Call& call);

/// Loads the keywords of the first 1104 records of the index path, sending a
/// running "ITEMS:" count to the caller; a BASE.FIL that cannot be opened or
/// read ends the door with "NO OR BAD FILE ..., Program aborted".
void LoadItemIndex(Call& call);

/// Reads record n (from 1) of the index loaded at start-up. Throws HostError.
IndexRecord ReadIndexRecord(Call& call, size_t n);

/// The path of an item's file from its stored key (trailing blanks removed):
/// with DIR.FIL, the directory of its letter followed by the rest of the key;
/// a letter that names no directory is reported as a mismatch of BASE.FIL and
/// DIR.FIL (local screen and log) and the bare file name is used.
std::string ResolveItemPath(Call& call, std::string_view storedName);

/// The path ResolveItemPath gives, found without reporting anything; for a
/// pass that reports a mismatch only when it comes to the item.
struct ItemPath {
  std::string dosPath;
  bool letterFits = true;  // false: the bare file name, a mismatch to report
  size_t directory = 0;    // the entry of DIR.FIL its letter names, from 1; 0: none
};
ItemPath ItemPathOf(const Call& call, std::string_view storedName);

/// Reports a record whose letter names no directory of DIR.FIL: local
/// screen and log, as ResolveItemPath does.
void ReportLetterMismatch(Call& call);

/// The library of the call's items, resolved now: DIR.FIL's directories as
/// the door took them, or the index directory without DIR.FIL. Make one
/// for each pass over items (a search, a viewing); an item is opened only
/// when it lies in it (see HostFile::OpenItem). A directory left out for a
/// link of another user on the way to it is logged, one line each.
ItemLibrary LibraryOfCall(Call& call);

}  // namespace nelk
