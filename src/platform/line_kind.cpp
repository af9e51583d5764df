// What a caller's descriptor is: a telnet socket, a serial port, another terminal, a byte stream.
#include "platform/line_kind.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nelk {
namespace {

bool IsTcpSocket(int fd) {
  int type = 0;
  socklen_t typeSize = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_STREAM) {
    return false;
  }
  sockaddr_storage address{};
  socklen_t addressSize = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0) return false;
  return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

}  // namespace

bool IsSocket(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

bool IsTerminal(int fd) { return isatty(fd) != 0; }

LineKind ClassifyDescriptor(int fd) {
  if (IsTerminal(fd)) {
    int modemBits = 0;
    return ioctl(fd, TIOCMGET, &modemBits) == 0 ? LineKind::kSerialPort : LineKind::kTerminal;
  }
  if (IsSocket(fd) && IsTcpSocket(fd)) return LineKind::kTelnet;
  return LineKind::kStream;
}

bool SameEndpoint(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  // A terminal opened twice (the BBS's pseudo-terminal as 0, 1 and 2) is one
  // device under two open files.
  if (S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode)) return first.st_rdev == second.st_rdev;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace nelk
