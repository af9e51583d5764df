// Non-blocking mode on a shared descriptor, with its file status flags put back afterwards.
#include "platform/non_blocking.h"

#include <fcntl.h>

namespace nelk {

NonBlocking::NonBlocking(int fd) : fd_(fd) {
  const int flags = fcntl(fd_, F_GETFL);
  if (flags == -1 || (flags & O_NONBLOCK) != 0) return;
  if (fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0) savedFlags_ = flags;
}

NonBlocking::~NonBlocking() {
  if (savedFlags_ != -1) fcntl(fd_, F_SETFL, savedFlags_);
}

}  // namespace nelk
