// Real descriptor pairs for line tests (socket pair, pipe, loopback TCP, pseudo-terminal) and bounded I/O on them.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/line.h"

namespace nelk::fdtest {

/// A descriptor closed when it goes away.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~OwnedFd() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

/// The two ends of a connection: the one the line uses, and the caller's.
struct DescriptorPair {
  OwnedFd line;
  OwnedFd caller;
};

inline DescriptorPair UnixSocketPair() {
  int fds[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return {};
  return {OwnedFd(fds[0]), OwnedFd(fds[1])};
}

/// The line reads the pipe's read end; the caller writes the other.
inline DescriptorPair InputPipe() {
  int fds[2] = {-1, -1};
  if (pipe(fds) != 0) return {};
  return {OwnedFd(fds[0]), OwnedFd(fds[1])};
}

/// A listening socket on 127.0.0.1 and the port it got (0 when it could not listen).
struct Listener {
  OwnedFd fd;
  int port = 0;
};

inline Listener Listen() {
  Listener listener{OwnedFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), 0};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (bind(listener.fd.get(), generic, size) == 0 && listen(listener.fd.get(), 1) == 0 &&
      getsockname(listener.fd.get(), generic, &size) == 0) {
    listener.port = ntohs(address.sin_port);
  }
  return listener;
}

/// A loopback TCP connection: the accepted end is the line's.
inline DescriptorPair TcpPair() {
  const Listener listener = Listen();
  if (listener.port == 0) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(listener.port));
  OwnedFd caller(socket(AF_INET, SOCK_STREAM, 0));
  if (connect(caller.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {};
  }
  OwnedFd line(accept(listener.fd.get(), nullptr, nullptr));
  return {std::move(line), std::move(caller)};
}

/// How many descriptors this process has open (the check that nothing was left open).
inline size_t OpenDescriptorCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

/// A pseudo-terminal: the line has the slave, the caller the master.
inline DescriptorPair PtyPair() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  return {OwnedFd(slave), OwnedFd(master)};
}

inline void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Reads from fd until want bytes came, the other end closed or timeoutSeconds passed.
inline std::string ReadFor(int fd, size_t want, double timeoutSeconds) {
  std::string got;
  const auto start = std::chrono::steady_clock::now();
  while (got.size() < want) {
    const double left = timeoutSeconds - SecondsSince(start);
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

/// True when fd stays without input for the given time (the check that nothing was sent).
inline bool StaysQuiet(int fd, double seconds) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, static_cast<int>(seconds * 1000)) == 0;
}

/// Receives from the line, waiting on its descriptor, until want bytes came or timeoutSeconds passed.
inline std::string ReceiveFor(Line& line, size_t want, double timeoutSeconds) {
  std::string got;
  const auto start = std::chrono::steady_clock::now();
  while (got.size() < want && SecondsSince(start) < timeoutSeconds) {
    const int byte = line.Receive();
    if (byte >= 0) {
      got.push_back(static_cast<char>(byte));
      continue;
    }
    pollfd p{line.PollFd(), POLLIN, 0};
    if (p.fd < 0) break;
    poll(&p, 1, 50);
  }
  return got;
}

/// Asks Carrier until it is false or timeoutSeconds passed; true when it dropped.
inline bool CarrierDrops(Line& line, double timeoutSeconds) {
  const auto start = std::chrono::steady_clock::now();
  while (line.Carrier()) {
    if (SecondsSince(start) > timeoutSeconds) return false;
    usleep(10'000);
  }
  return true;
}

}  // namespace nelk::fdtest
