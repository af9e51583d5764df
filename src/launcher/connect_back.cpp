// Connecting back to a BBS that listens on a loopback port for its door.
#include "launcher/connect_back.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "launcher/launcher_error.h"

namespace nelk {
namespace {

class Socket {
 public:
  Socket() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int get() const { return fd_; }
  void Release() { fd_ = -1; }

 private:
  int fd_;
};

[[noreturn]] void Fail(int port, const char* what, int err) {
  throw LauncherError("cannot connect to 127.0.0.1:" + std::to_string(port) + " (" + what +
                      "): " + std::strerror(err));
}

}  // namespace

void ConnectBack(int port, int targetFd) {
  Socket connection;
  if (connection.get() < 0) Fail(port, "socket", errno);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Fail(port, "connect", errno);
  }
  if (connection.get() == targetFd) {
    // The target was free and the socket took it: it need only be inherited.
    if (fcntl(targetFd, F_SETFD, 0) != 0) Fail(port, "fcntl", errno);
    connection.Release();
    return;
  }
  // The copy dup2 makes is inherited; the original closes with connection.
  if (dup2(connection.get(), targetFd) < 0) Fail(port, "dup2", errno);
}

}  // namespace nelk
