// A TCP connection to a port of this host's loopback address, put on a chosen descriptor.
#include "platform/loopback_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace nelk {
namespace {

// The socket of the attempt, closed on every way out unless released.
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

LoopbackFailure Failed(const char* call) { return {call, errno}; }

}  // namespace

std::optional<LoopbackFailure> ConnectLoopback(int port, int targetFd) {
  Socket connection;
  if (connection.get() < 0) return Failed("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Failed("connect");
  }
  if (connection.get() == targetFd) {
    // The target was free and the socket took it: it need only be inherited.
    if (fcntl(targetFd, F_SETFD, 0) != 0) return Failed("fcntl");
    connection.Release();
    return std::nullopt;
  }
  // The copy dup2 makes is inherited; the original closes with connection.
  if (dup2(connection.get(), targetFd) < 0) return Failed("dup2");
  return std::nullopt;
}

}  // namespace nelk
