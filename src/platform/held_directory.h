// A directory held open only to open its entries by name.
#pragma once

#include <string>

namespace nelk {

/// An open descriptor of a directory (O_PATH): no listing and no buffer,
/// only the *at calls that open its entries by name. Closed with the object.
class HeldDirectory {
 public:
  /// Holds no directory (fd() -1).
  HeldDirectory() = default;
  /// Holds the directory at the host path ("" is the current directory);
  /// none when it cannot be opened.
  static HeldDirectory Open(const std::string& hostPath);

  HeldDirectory(HeldDirectory&& other) noexcept;
  HeldDirectory& operator=(HeldDirectory&& other) noexcept;
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  ~HeldDirectory();

  /// The descriptor; -1 when no directory is held.
  int fd() const { return fd_; }

 private:
  explicit HeldDirectory(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace nelk
