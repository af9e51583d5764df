// A connected TCP pair on 127.0.0.1: the caller's end and the end handed to the door.
#include "harness/loopback_tcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace nelk {
namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string(what) + " failed: " + std::strerror(errno));
}

}  // namespace

TcpPair MakeLoopbackTcpPair() {
  const UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) Fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (::bind(listener.get(), generic, sizeof address) != 0) Fail("bind");
  if (::listen(listener.get(), 1) != 0) Fail("listen");
  socklen_t length = sizeof address;
  if (::getsockname(listener.get(), generic, &length) != 0) Fail("getsockname");

  TcpPair pair;
  pair.client.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!pair.client.valid()) Fail("socket");
  if (::connect(pair.client.get(), generic, sizeof address) != 0) Fail("connect");
  pair.server.Reset(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!pair.server.valid()) Fail("accept");
  // Small writes of a test should arrive at once, as they would from a person typing.
  const int on = 1;
  ::setsockopt(pair.client.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return pair;
}

}  // namespace nelk
