// Files on the host, opened by DOS name, with failures as HostError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/directory_handle.h"
#include "platform/dos_files.h"
#include "platform/item_library.h"

namespace nelk {

/// An open file for reading; closed by its destructor. A LineReader reads it
/// through SourceOf<HostFile>. Only regular files are opened, and without
/// waiting, so that no open or read ever blocks: a FIFO or a device is
/// refused at once (error number 53, "not a regular file"), a socket cannot
/// be opened (68), a directory gives 75. An open or read interrupted by a
/// signal is made again only while no recorded signal waits (see
/// SignalPending), so a signal the program ends on always ends it.
class HostFile {
 public:
  /// Opens an existing file for reading (case-insensitive lookup); throws
  /// HostError (53 when it is missing or no regular file, 75 for a
  /// directory, ...).
  static HostFile OpenForRead(const DosDrives& drives, std::string_view dosName);
  /// Opens an existing file by its host path, found already (no lookup).
  static HostFile OpenHostPath(std::string path);
  /// Opens an item of the library by its host path: a regular file directly
  /// in one of the library's directories, or a link whose target is one.
  /// Only a link, or a path outside the directories as given, is resolved.
  /// Throws HostError as OpenHostPath does; a link out of the library,
  /// leading nowhere, or of a user other than root and the program's own
  /// (see ResolveHostPath), gives 53 too.
  static HostFile OpenItem(const ItemLibrary& library, const std::string& hostPath);
  /// OpenItem, with the entry of a directory as given opened relative to
  /// directoryFd, an open descriptor of that directory: the host then looks
  /// up the entry's name alone, not every directory of its path again.
  static HostFile OpenItem(const ItemLibrary& library, const std::string& hostPath,
                           int directoryFd);
  /// Opens the entry of that host name in an open directory of the library
  /// (as OpenItem opens the entry's whole path), for a pass over many files
  /// of one directory whose listing told their types: no lookup, no
  /// resolving but of a link, and no examination. An entry that is no link
  /// and no regular file (put there since the listing) fails on the first
  /// Read with the HostError OpenItem gives for it: a FIFO 53, a directory
  /// 75; a socket cannot be opened. (A device node, which only the
  /// superuser can make, is the one entry that would be read.)
  static HostFile OpenItemIn(const ItemLibrary& library, const DirectoryHandle& directory,
                             const std::string& name);

  HostFile(HostFile&& other) noexcept;
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  /// Reads up to size bytes; 0 at the end. Throws HostError on failure.
  size_t Read(char* buffer, size_t size);
  /// Moves to a byte offset from the start. Throws HostError on failure.
  void Seek(uint64_t offset);
  /// The size of the file in bytes.
  uint64_t Size() const;
  /// The local date of the file's last write (as GetFileDate gives it, with
  /// no second lookup by name).
  FileDate Date() const;
  /// The host path that was opened.
  const std::string& path() const { return path_; }

 private:
  HostFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // The file open at fd, once the host says it is a regular file.
  static HostFile Examined(int fd, std::string path);
  // Opens an item by its path, or relative to an open directory by name;
  // examine: refuse what is no regular file at once.
  static HostFile OpenItemAt(const ItemLibrary& library, int directory, const std::string& name,
                             const std::string& path, bool examine);
  // Opens an item whose path is a link or lies outside the directories as
  // given: its resolved path must lie in the library.
  static HostFile OpenResolvedItem(const ItemLibrary& library, const std::string& path);
  int fd_ = -1;
  uint64_t offset_ = 0;  // where the next Read reads
  std::string path_;
};

/// Appends bytes to a file in one write, creating it (in capitals) when
/// missing; the file is opened and closed for this one write, so lines of
/// several processes appending at once never interleave. Throws HostError.
void AppendToFile(const DosDrives& drives, std::string_view dosName, std::string_view bytes);

}  // namespace nelk
