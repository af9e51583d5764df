// A copy of an open descriptor on a number within a range, inherited by the program executed next.
#include "platform/descriptor_copy.h"

#include <fcntl.h>
#include <unistd.h>

namespace nelk {

std::optional<int> CopyDescriptorWithin(int fd, int lowest, int highest) {
  // F_DUPFD leaves close-on-exec clear on the copy.
  const int copy = fcntl(fd, F_DUPFD, lowest);
  if (copy < 0) return std::nullopt;
  if (copy > highest) {
    close(copy);
    return std::nullopt;
  }
  return copy;
}

}  // namespace nelk
