// A guard that puts the process's working directory back when it ends.
#pragma once

#include <string>

namespace nelk {

/// The process's working directory ("" when it cannot be read).
std::string CurrentDirectoryPath();

/// Remembers the working directory and changes back to it when destroyed
/// (silently staying where it is if that directory is gone).
class CurrentDirectory {
 public:
  /// Remembers the working directory and leaves it as it is.
  CurrentDirectory();
  /// Remembers the working directory, then changes to `path`; throws
  /// std::filesystem::filesystem_error when it cannot.
  explicit CurrentDirectory(const std::string& path);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace nelk
