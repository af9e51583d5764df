// Host paths of files in a few directories, each directory looked up and listed once.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace nelk {

/// Gives the host path of DOS paths as HostPath does, looking up the
/// directory part of each path only the first time it is met and listing
/// that directory then: a name the listing holds exactly is taken with no
/// host call, any other (one differing in case, an entry made since) is
/// looked up on the host as HostPath looks it up. For a pass over many files
/// in a few directories (the full-text search); keep one only for such a
/// pass: a directory renamed, or an entry removed, meanwhile is not noticed.
class HostPathCache {
 public:
  explicit HostPathCache(const DosDrives& drives) : drives_(drives) {}

  /// The host path of dosPath (see HostPath).
  std::string HostPathOf(std::string_view dosPath);

 private:
  // A directory as found, and the names of its entries as listed.
  struct Directory {
    std::string hostPath;
    std::set<std::string, std::less<>> names;
  };

  const DosDrives& drives_;
  std::map<std::string, Directory, std::less<>> directories_;  // by DOS directory
};

}  // namespace nelk
