// A file written under a new name beside the one it replaces, and put in its place at the end.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace nelk {

/// The new contents of a file, written to a file of its own in the same
/// directory, named after it: BASE.FIL is replaced by BASE.FIL.<process
/// id>.NEW. Commit renames it over the file in one step, so a reader sees
/// either the old file whole or the new one whole; a replacement that is
/// never committed is removed when the object goes away, and the old file
/// stays as it was.
class ReplacementFile {
 public:
  /// Creates the new, empty file beside the DOS name (an existing file of
  /// that name is found whatever its case). Throws HostError.
  ReplacementFile(const DosDrives& drives, std::string_view dosName);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Appends bytes. Throws HostError (61 when the disk or the file size
  /// limit is full, ...).
  void Write(std::string_view bytes);
  /// Writes the file out to the disk and puts it in place of the old one,
  /// which lends it its permissions. Throws HostError; the old file then
  /// stays as it was.
  void Commit();

  /// The host path of the file being written, and of the one it replaces.
  const std::string& newPath() const { return newPath_; }
  const std::string& targetPath() const { return targetPath_; }

 private:
  std::string targetPath_;
  std::string newPath_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace nelk
