// The library: the directories whose files are items, each resolved on the host once.
#include "platform/item_library.h"

#include <cstdlib>
#include <memory>

namespace nelk {
namespace {

// A directory path without a trailing "/" (the root stays "/"), so that the
// directory part of its entries' paths compares equal to it.
std::string_view WithoutTrailingSlash(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

ItemLibrary::ItemLibrary(const std::vector<std::string>& hostDirectories) {
  for (const std::string& directory : hostDirectories) {
    if (std::optional<std::string> resolved = ResolvedHostPath(directory)) {
      given_.emplace(WithoutTrailingSlash(directory));
      resolved_.insert(std::move(*resolved));
    }
  }
}

bool ItemLibrary::IsGivenDirectory(std::string_view hostDirectory) const {
  return given_.find(WithoutTrailingSlash(hostDirectory)) != given_.end();
}

bool ItemLibrary::HoldsResolved(std::string_view resolvedPath) const {
  const std::string_view directory = HostDirectoryOf(resolvedPath);
  return !directory.empty() && resolved_.find(directory) != resolved_.end();
}

ItemLibrary LibraryOfDirectories(const DosDrives& drives,
                                 const std::vector<std::string>& dosDirectories) {
  std::vector<std::string> hostDirectories;
  hostDirectories.reserve(dosDirectories.size());
  for (const std::string& directory : dosDirectories) {
    hostDirectories.push_back(HostPath(drives, directory));
  }
  return ItemLibrary(hostDirectories);
}

std::optional<std::string> ResolvedHostPath(const std::string& hostPath) {
  const std::unique_ptr<char, decltype(&std::free)> real(
      realpath(hostPath.empty() ? "." : hostPath.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::string_view HostDirectoryOf(std::string_view hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? hostPath.substr(0, 1) : hostPath.substr(0, slash);
}

}  // namespace nelk
