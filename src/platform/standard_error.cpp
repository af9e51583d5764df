// Standard error as the sysop's channel for what failed, kept off the caller's line.
#include "platform/standard_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/line_kind.h"
#include "platform/non_blocking.h"

namespace nelk {
namespace {

bool IsReadOnly(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) == O_RDONLY;
}

}  // namespace

bool IsCallersLine(int fd, int lineFd) {
  if (lineFd < 0) return false;
  if (SameEndpoint(fd, lineFd)) return true;
  return lineFd == STDIN_FILENO && IsReadOnly(STDIN_FILENO) && SameEndpoint(fd, STDOUT_FILENO);
}

void WriteStandardErrorLine(std::string_view line, int lineFd) {
  if (IsCallersLine(STDERR_FILENO, lineFd)) return;
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const std::string bytes =
      terminal ? "\r\n" + std::string(line) + "\r\n" : std::string(line) + "\n";
  // A BBS that never reads its doors' standard error must not hold the door
  // up: a pipe or terminal that takes nothing now loses the line.
  const NonBlocking nonBlocking(STDERR_FILENO);
  while (write(STDERR_FILENO, bytes.data(), bytes.size()) < 0 && errno == EINTR) {
  }
}

}  // namespace nelk
