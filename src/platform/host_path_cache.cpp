// Host paths of files in a few directories, each directory looked up and listed once.
#include "platform/host_path_cache.h"

#include "platform/directory_handle.h"

namespace nelk {
std::string HostPathCache::HostPathOf(std::string_view dosPath) {
  dosPath = dosPath.substr(0, dosPath.find('\0'));  // host names end at a zero byte
  const size_t split = DosDirectoryLength(dosPath);
  const std::string_view dosDirectory = dosPath.substr(0, split);
  auto found = directories_.find(dosDirectory);
  if (found == directories_.end()) {
    Directory directory;
    directory.hostPath = HostPath(drives_, dosDirectory);
    DirectoryHandle handle = DirectoryHandle::Open(directory.hostPath);
    const bool listed = handle.ListEntries(
        [&directory](std::string_view name, ListedType) { directory.names.emplace(name); });
    // A directory not listed to its end leaves every name to the host.
    if (!listed) directory.names.clear();
    found = directories_.emplace(std::string(dosDirectory), std::move(directory)).first;
  }
  const std::string_view name = dosPath.substr(split);
  const Directory& directory = found->second;
  // The exact name is what the host lookup takes first; "." and ".." name
  // no file and are left to the host.
  if (name != "." && name != ".." && directory.names.find(name) != directory.names.end()) {
    return JoinHostPath(directory.hostPath, name);
  }
  return HostPathIn(directory.hostPath, name);
}

}  // namespace nelk
