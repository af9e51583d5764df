// A directory held open only to open its entries by name.
#include "platform/held_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace nelk {

HeldDirectory HeldDirectory::Open(const std::string& hostPath) {
  return HeldDirectory(
      open(hostPath.empty() ? "." : hostPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

HeldDirectory::HeldDirectory(HeldDirectory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

HeldDirectory& HeldDirectory::operator=(HeldDirectory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HeldDirectory::~HeldDirectory() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace nelk
