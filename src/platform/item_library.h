// The library: the directories whose files are items, each resolved on the host once.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace nelk {

/// The item directories of one pass over many items (a search, a viewing, a
/// build run), each resolved once as the host resolves it: absolute, every
/// symbolic link followed. An item lies directly in one of them (not below
/// one); a link is an item only when its target does. A directory that is
/// itself a link is the directory it leads to.
class ItemLibrary {
 public:
  /// A library of no directory: it holds nothing.
  ItemLibrary() = default;
  /// The library of the directories at these host paths ("" is the current
  /// directory); a directory that cannot be resolved (missing, say) is left
  /// out, as it holds no item.
  explicit ItemLibrary(const std::vector<std::string>& hostDirectories);

  /// True when the host path names one of the directories as they were
  /// given (a trailing "/" aside); no host call. An entry of such a
  /// directory that is no link needs no resolving.
  bool IsGivenDirectory(std::string_view hostDirectory) const;

  /// True when the resolved path (absolute, no links) names an entry
  /// directly in one of the resolved directories.
  bool HoldsResolved(std::string_view resolvedPath) const;

 private:
  std::set<std::string, std::less<>> given_;
  std::set<std::string, std::less<>> resolved_;
};

/// The library of DOS directories (DIR.FIL's, or the index directory),
/// each found as HostPath finds it and then resolved.
ItemLibrary LibraryOfDirectories(const DosDrives& drives,
                                 const std::vector<std::string>& dosDirectories);

/// The host path with every symbolic link followed, absolute ("" is the
/// current directory); nothing when it cannot be resolved, errno then
/// telling why (ENOENT for a link that leads nowhere).
std::optional<std::string> ResolvedHostPath(const std::string& hostPath);

/// The directory part of a host path: up to its last "/" ("/" for an entry
/// of the root, "" for a bare name, which is in the current directory).
std::string_view HostDirectoryOf(std::string_view hostPath);

}  // namespace nelk
