// The real caller lines: stdio, an inherited descriptor, telnet on a TCP socket, a terminal.
#include "platform/fd_line.h"

#include <fcntl.h>

#include "platform/descriptor_line.h"
#include "platform/missing_line.h"

namespace nelk {
namespace {

constexpr int kHighestPort = 254;

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

bool IsReadOnly(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) == O_RDONLY;
}

}  // namespace

std::unique_ptr<Line> OpenLine(int port) {
  if (port < 0 || port > kHighestPort) return std::make_unique<MissingLine>();
  // Standard input opened for reading only (a pipe's read end, say): the
  // caller's output goes to standard output instead.
  const int readFd = port;
  const int writeFd = port == 0 && IsReadOnly(0) ? 1 : port;
  if (!IsOpen(readFd) || !IsOpen(writeFd)) return std::make_unique<MissingLine>();
  return std::make_unique<DescriptorLine>(readFd, writeFd);
}

}  // namespace nelk
