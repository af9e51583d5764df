// An open host directory: its entries listed with their types, its files found relative to it.
#include "platform/directory_handle.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace nelk {
namespace {

// Links share a case with untold types because the listing gives a link's own type, never its
// target's, so KindOf has to look further for both.
ListedType TypeOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return ListedType::kOrdinaryFile;
    case DT_LNK:
    case DT_UNKNOWN:
      return ListedType::kAskHost;
    default:
      return ListedType::kOther;
  }
}

}  // namespace

DirectoryHandle DirectoryHandle::Open(const std::string& hostPath) {
  DirectoryHandle handle;
  handle.dir_.reset(opendir(hostPath.empty() ? "." : hostPath.c_str()));
  if (handle.dir_) {
    handle.hostPath_ = hostPath;
  } else {
    // Read at once, before another call can change errno; hostPath_ stays empty on this path.
    handle.openError_ = errno;
  }
  return handle;
}

int DirectoryHandle::fd() const { return dir_ ? dirfd(dir_.get()) : -1; }

bool DirectoryHandle::ListEntries(
    const std::function<void(std::string_view name, ListedType type)>& each) {
  if (!dir_) return false;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart; the
    // callback may have set it, so it is cleared before each read.
    errno = 0;
    const dirent* entry = readdir(dir_.get());
    if (entry == nullptr) return errno == 0;
    each(entry->d_name, TypeOf(entry->d_type));
  }
}

EntryKind DirectoryHandle::KindOf(const std::string& name, ListedType type,
                                  const ItemLibrary& library) const {
  if (type != ListedType::kAskHost) {
    return type == ListedType::kOrdinaryFile ? EntryKind::kItem : EntryKind::kNoItem;
  }
  struct stat info {};
  // Not following links lets a dangling one get past this check and end as kStrayLink, while a
  // vanished entry is kNoItem.
  if (!dir_ || fstatat(fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return EntryKind::kNoItem;
  }
  if (!S_ISLNK(info.st_mode)) return S_ISREG(info.st_mode) ? EntryKind::kItem : EntryKind::kNoItem;
  const std::optional<std::string> target = ResolvedHostPath(PathOf(name));
  // The tests run in order: a target outside the library is never examined, and info now describes
  // the target, not the link.
  const bool item = target && library.HoldsResolved(*target) &&
                    stat(target->c_str(), &info) == 0 && S_ISREG(info.st_mode);
  return item ? EntryKind::kItem : EntryKind::kStrayLink;
}

std::string DirectoryHandle::PathOf(std::string_view name) const {
  // A hostPath_ of "/" gives "//name", which Linux reads as "/name".
  std::string path = hostPath_.empty() ? std::string() : hostPath_ + "/";
  path.append(name);
  return path;
}

}  // namespace nelk
