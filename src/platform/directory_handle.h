// An open host directory: its entries listed with their types, its files found relative to it.
#pragma once

#include <dirent.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/item_library.h"

namespace nelk {

/// What a directory listing tells of an entry.
enum class ListedType {
  kOrdinaryFile,  // a regular file
  kOther,         // a directory, FIFO, socket or device
  kAskHost,       // a link, or a file system that does not tell: only a stat knows
};

/// What an entry is to the library.
enum class EntryKind {
  kItem,       // a regular file, or a link to one directly in a directory of the library
  kStrayLink,  // any other link: out of the library, to no regular file, or to nothing
  kNoItem,     // a directory, FIFO, socket or device, or an entry that cannot be examined
};

/// A directory of the host kept open, so that its files are opened and
/// examined by name relative to it instead of by a whole path each time.
/// Closed by its destructor; movable, not copyable.
class DirectoryHandle {
 public:
  /// A handle of no directory (isOpen() false).
  DirectoryHandle() = default;

  /// Opens the directory at the host path ("" is the current directory).
  /// A handle of no directory when it cannot be opened.
  static DirectoryHandle Open(const std::string& hostPath);

  /// True when a directory is open.
  bool isOpen() const { return dir_ != nullptr; }
  /// Why Open could not open the directory (an errno: ENOENT, ENOTDIR,
  /// EACCES, ...); 0 when it is open or was never asked to open one.
  int openError() const { return openError_; }
  /// The host path it was opened by ("" for the current directory).
  const std::string& hostPath() const { return hostPath_; }
  /// The descriptor of the open directory, for the *at calls; -1 when none.
  int fd() const;

  /// Calls each for every entry (hidden ones and "." and ".." included) in
  /// the order of the listing. False when the listing could not be read to
  /// its end (or no directory is open).
  bool ListEntries(const std::function<void(std::string_view name, ListedType type)>& each);

  /// What the entry of that name and listed type is to the library (of
  /// which this directory is one); the host is asked only when the listing
  /// did not tell, and a link is resolved.
  EntryKind KindOf(const std::string& name, ListedType type, const ItemLibrary& library) const;

  /// The host path of an entry, for messages: the directory's path, "/" and
  /// the name (the name alone in the current directory).
  std::string PathOf(std::string_view name) const;

 private:
  struct Closer {
    void operator()(DIR* dir) const { closedir(dir); }
  };
  std::unique_ptr<DIR, Closer> dir_;
  std::string hostPath_;
  int openError_ = 0;
};

}  // namespace nelk
