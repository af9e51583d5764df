// A pseudo-terminal pair: the master the harness holds, the slave the child gets.
#include "harness/pty_pair.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace nelk {

PtyPair OpenPtyPair() {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed: " + std::string(std::strerror(errno)));
  }
  PtyPair pair{UniqueFd(master), UniqueFd(slave)};
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  return pair;
}

}  // namespace nelk
