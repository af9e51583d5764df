// A scratch directory for one test, removed with everything in it at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nelk {

/// A fresh directory nelk-test-XXXXXX in the temporary directory, removed
/// recursively by the destructor. Its path has symbolic links resolved, so it
/// compares equal to what the working directory reads when inside it.
/// Relative names given to the helpers are taken inside it.
class ScratchDir {
 public:
  /// Creates the directory; throws std::runtime_error when it cannot.
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// The absolute path of the directory, symbolic links resolved.
  const std::string& path() const { return path_; }
  /// The absolute path of a name inside the directory (the directory for "").
  std::string PathOf(std::string_view relative) const;

  /// Creates a directory inside (and its parents); throws std::runtime_error
  /// on failure. Returns its absolute path.
  std::string MakeDir(std::string_view relative) const;
  /// Writes the bytes as the whole file (parents created); throws
  /// std::runtime_error on failure. Returns its absolute path.
  std::string WriteFile(std::string_view relative, std::string_view bytes) const;
  /// Makes a symbolic link inside to the target as given, or a FIFO,
  /// replacing a file or link of that name (parents created); throws
  /// std::runtime_error on failure. Returns its absolute path.
  std::string MakeLink(std::string_view target, std::string_view relative) const;
  std::string MakeFifo(std::string_view relative) const;
  /// The bytes of a file inside; nullopt when it is missing or cannot be read.
  std::optional<std::string> ReadFile(std::string_view relative) const;
  /// True when the name exists inside (file or directory).
  bool Exists(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace nelk
