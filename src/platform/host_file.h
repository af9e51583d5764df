// Files on the host, opened by DOS name, with failures as HostError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/directory_handle.h"
#include "platform/dos_files.h"

namespace nelk {

/// An open file for reading; closed by its destructor. A LineReader reads it
/// through SourceOf<HostFile>.
class HostFile {
 public:
  /// Opens an existing file for reading (case-insensitive lookup); throws
  /// HostError (53 when it is missing, 75 for a directory, ...).
  static HostFile OpenForRead(const DosDrives& drives, std::string_view dosName);
  /// Opens an existing file by its host path, found already (no lookup).
  static HostFile OpenHostPath(std::string path);
  /// Opens the entry of that host name relative to an open directory, for a
  /// pass over many files of one directory: no lookup and no examination. A
  /// directory of that name fails on the first Read, with the HostError
  /// (75, "open <path>") that OpenHostPath gives for it.
  static HostFile OpenInDirectory(const DirectoryHandle& directory, const std::string& name);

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
  /// The host path that was opened.
  const std::string& path() const { return path_; }

 private:
  HostFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

/// Appends bytes to a file in one write, creating it (in capitals) when
/// missing; the file is opened and closed for this one write, so lines of
/// several processes appending at once never interleave. Throws HostError.
void AppendToFile(const DosDrives& drives, std::string_view dosName, std::string_view bytes);

}  // namespace nelk
