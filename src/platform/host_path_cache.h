// Host paths of files in a few directories, each directory looked up once.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace nelk {

/// Gives the host path of DOS paths as HostPath does, looking up the
/// directory part of each path only the first time it is met: for a pass over
/// many files in a few directories (the full-text search). Keep one only for
/// such a pass; a directory renamed meanwhile is not noticed.
class HostPathCache {
 public:
  explicit HostPathCache(const DosDrives& drives) : drives_(drives) {}

  /// The host path of dosPath (see HostPath).
  std::string HostPathOf(std::string_view dosPath);

 private:
  const DosDrives& drives_;
  std::map<std::string, std::string, std::less<>> directories_;  // DOS directory -> host path
};

}  // namespace nelk
