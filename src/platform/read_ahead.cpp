// Asking the host to read item files into memory before they are read, and what it had to read.
#include "platform/read_ahead.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nelk {

void ReadAhead(const ItemLibrary& library, const std::string& hostPath, uint64_t most,
               int directoryFd) {
  if (!library.IsGivenDirectory(HostDirectoryOf(hostPath))) return;
  // Opened as an item is opened, never following a link and never waiting.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  const int fd = directoryFd >= 0
                     ? openat(directoryFd, std::string(HostNameOf(hostPath)).c_str(), kFlags)
                     : open(hostPath.c_str(), kFlags);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      static_cast<uint64_t>(info.st_size) <= most) {
    posix_fadvise(fd, 0, info.st_size, POSIX_FADV_WILLNEED);
  }
  close(fd);
}

uint64_t BlocksReadByThisThread() {
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
  return static_cast<uint64_t>(usage.ru_inblock);
}

}  // namespace nelk
