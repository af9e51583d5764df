// The library: the directories whose files are items, each resolved on the host once.
#include "platform/item_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace nelk {
namespace {

// A directory path without a trailing "/" (the root stays "/"), so that the
// directory part of its entries' paths compares equal to it.
std::string_view WithoutTrailingSlash(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// As many links as the host follows in one path before it gives up.
constexpr int kMostLinks = 40;

// Links the programs follow: root's, and their own user's.
bool TrustedOwner(uid_t owner) { return owner == 0 || owner == geteuid(); }

// Puts the components of a path (empty ones and "." dropped) on the stack
// of those still to resolve, the first one on top.
void PushComponents(std::string_view path, std::vector<std::string>& pending) {
  size_t end = path.size();
  while (end > 0) {
    const size_t slash = path.rfind('/', end - 1);
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") pending.emplace_back(part);
    end = slash == std::string_view::npos ? 0 : slash;
  }
}

// The target of a link; nothing (errno set) when it cannot be read.
std::optional<std::string> LinkTarget(const std::string& link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t size = readlink(link.c_str(), target.data(), target.size());
  if (size < 0) return std::nullopt;
  if (static_cast<size_t>(size) >= target.size()) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  target.resize(static_cast<size_t>(size));
  return target;
}

HostResolution Failed(int error) {
  HostResolution resolution;
  resolution.error = error;
  return resolution;
}

}  // namespace

ItemLibrary::ItemLibrary(const std::vector<std::string>& hostDirectories) {
  for (size_t i = 0; i < hostDirectories.size(); ++i) {
    const std::string& directory = hostDirectories[i];
    HostResolution resolved = ResolveHostPath(directory);
    if (resolved.error == EPERM) {
      refused_.push_back({i, std::move(resolved.refusedLink), resolved.linkOwner});
    } else if (resolved.error == 0) {
      given_.emplace(WithoutTrailingSlash(directory));
      resolved_.insert(std::move(resolved.path));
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

// The resolved path so far is kept without its leading "/" and grows by
// "/" and a component; a link's target replaces the link by its own
// components (from the root when absolute). Only a component that is no
// directory may end the path.
HostResolution ResolveHostPath(const std::string& hostPath) {
  std::string resolved;
  if (hostPath.empty() || hostPath.front() != '/') {
    resolved = WorkingDirectory();
    if (resolved.empty()) return Failed(errno);
    if (resolved == "/") resolved.clear();
  }
  std::vector<std::string> pending;
  PushComponents(hostPath, pending);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == "..") {
      if (!resolved.empty()) resolved.erase(resolved.rfind('/'));
      continue;
    }
    std::string candidate = resolved + "/" + part;
    struct stat info {};
    if (lstat(candidate.c_str(), &info) != 0) return Failed(errno);
    if (!S_ISLNK(info.st_mode)) {
      if (!S_ISDIR(info.st_mode) && !pending.empty()) return Failed(ENOTDIR);
      resolved = std::move(candidate);
      continue;
    }
    if (!TrustedOwner(info.st_uid)) {
      HostResolution refused = Failed(EPERM);
      refused.refusedLink = std::move(candidate);
      refused.linkOwner = info.st_uid;
      return refused;
    }
    if (++links > kMostLinks) return Failed(ELOOP);
    const std::optional<std::string> target = LinkTarget(candidate);
    if (!target) return Failed(errno);
    if (!target->empty() && target->front() == '/') resolved.clear();
    PushComponents(*target, pending);
  }
  HostResolution resolution;
  resolution.path = resolved.empty() ? "/" : std::move(resolved);
  return resolution;
}

std::string RefusalText(std::string_view dosPath, const RefusedDirectory& refused) {
  std::string text = "Library directory refused: ";
  text.append(dosPath);
  text += ": link " + refused.link + " of uid " + std::to_string(refused.owner);
  return text;
}

std::optional<std::string> ResolvedHostPath(const std::string& hostPath) {
  HostResolution resolved = ResolveHostPath(hostPath);
  if (resolved.error != 0) {
    errno = resolved.error;
    return std::nullopt;
  }
  return std::move(resolved.path);
}

std::string_view HostDirectoryOf(std::string_view hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? hostPath.substr(0, 1) : hostPath.substr(0, slash);
}

std::string_view HostNameOf(std::string_view hostPath) {
  const size_t slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

}  // namespace nelk
