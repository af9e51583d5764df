// The library: the directories whose files are items, each resolved on the host once.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace nelk {

/// A directory of the library that serves nothing: a link on the way to it
/// belongs to a user other than root and the program's own, so it is not
/// followed (an uploader who can write a directory above it could have put
/// it there to lead anywhere).
struct RefusedDirectory {
  size_t index = 0;  // its place among the directories the library was given
  std::string link;  // the host path of the link
  uid_t owner = 0;   // the link's owner
};

/// The item directories of one pass over many items (a search, a viewing, a
/// build run), each resolved once as the host resolves it: absolute, every
/// symbolic link followed, when each link belongs to root or to the
/// program's own user (see ResolveHostPath). An item lies directly in one of
/// them (not below one); a link is an item only when its target does. A
/// directory that is itself a link is the directory it leads to.
class ItemLibrary {
 public:
  /// A library of no directory: it holds nothing.
  ItemLibrary() = default;
  /// The library of the directories at these host paths ("" is the current
  /// directory); a directory that cannot be resolved (missing, say) is left
  /// out, as it holds no item; so is one reached through a link of another
  /// user, which refused() then names.
  explicit ItemLibrary(const std::vector<std::string>& hostDirectories);

  /// True when the host path names one of the directories as they were
  /// given (a trailing "/" aside); no host call. An entry of such a
  /// directory that is no link needs no resolving.
  bool IsGivenDirectory(std::string_view hostDirectory) const;

  /// True when the resolved path (absolute, no links) names an entry
  /// directly in one of the resolved directories.
  bool HoldsResolved(std::string_view resolvedPath) const;

  /// The directories left out for a link of another user, in the order given.
  const std::vector<RefusedDirectory>& refused() const { return refused_; }

 private:
  std::set<std::string, std::less<>> given_;
  std::set<std::string, std::less<>> resolved_;
  std::vector<RefusedDirectory> refused_;
};

/// The log line of a refused directory, which the DOS path names (as DIR.FIL
/// gives it): "Library directory refused: <path>: link <link> of uid <n>".
std::string RefusalText(std::string_view dosPath, const RefusedDirectory& refused);

/// The library of DOS directories (DIR.FIL's, or the index directory),
/// each found as HostPath finds it and then resolved.
ItemLibrary LibraryOfDirectories(const DosDrives& drives,
                                 const std::vector<std::string>& dosDirectories);

/// How a host path resolves.
struct HostResolution {
  std::string path;         // absolute, no links; empty when it did not resolve
  int error = 0;            // why it did not: an errno, EPERM for a refused link
  std::string refusedLink;  // with EPERM: the host path of the link not followed
  uid_t linkOwner = 0;      // with EPERM: that link's owner
};

/// Resolves a host path ("" is the current directory) one component after
/// another, as the host does, following a symbolic link only when it
/// belongs to root or to the program's own user: a link of any other user
/// (an uploader's) ends the resolving with EPERM.
HostResolution ResolveHostPath(const std::string& hostPath);

/// The host path resolved as ResolveHostPath resolves it; nothing when it
/// cannot be, errno then telling why (ENOENT for a link that leads nowhere,
/// EPERM for a link of another user).
std::optional<std::string> ResolvedHostPath(const std::string& hostPath);

/// The directory part of a host path: up to its last "/" ("/" for an entry
/// of the root, "" for a bare name, which is in the current directory).
std::string_view HostDirectoryOf(std::string_view hostPath);

/// The name part of a host path: after its last "/" (the whole of a bare name).
std::string_view HostNameOf(std::string_view hostPath);

}  // namespace nelk
