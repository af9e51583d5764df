// Whether a handle from the drop file is the caller's line, open in this process.
#include "launcher/caller_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "platform/line_kind.h"

namespace nelk {

std::optional<int> CallerDescriptor(long handle) {
  if (handle < 1 || handle > INT_MAX) return std::nullopt;
  const int fd = static_cast<int>(handle);
  if (fcntl(fd, F_GETFD) < 0) return std::nullopt;
  if (!IsSocket(fd) && isatty(fd) == 0) return std::nullopt;
  if (fd <= kHighestDoorDescriptor) return fd;
  // The door's switch cannot name this descriptor: a copy in reach takes its place.
  const int low = fcntl(fd, F_DUPFD, 3);
  if (low < 0) return std::nullopt;
  if (low > kHighestDoorDescriptor) {
    close(low);
    return std::nullopt;
  }
  return low;
}

}  // namespace nelk
