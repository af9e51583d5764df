// Host paths of files in a few directories, each directory looked up once.
#include "platform/host_path_cache.h"

namespace nelk {

std::string HostPathCache::HostPathOf(std::string_view dosPath) {
  dosPath = dosPath.substr(0, dosPath.find('\0'));  // host names end at a zero byte
  const size_t split = DosDirectoryLength(dosPath);
  const std::string_view directory = dosPath.substr(0, split);
  auto found = directories_.find(directory);
  if (found == directories_.end()) {
    found = directories_.emplace(std::string(directory), HostPath(drives_, directory)).first;
  }
  return HostPathIn(found->second, dosPath.substr(split));
}

}  // namespace nelk
