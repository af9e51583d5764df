// Tests of the far end of a caller's descriptor: a TCP socket's address and port, nothing for other lines.
#include "platform/peer_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <optional>
#include <string>

#include "platform/test_descriptors.h"

namespace nelk {
namespace {

using fdtest::DescriptorPair;
using fdtest::OwnedFd;

// The local port of a socket: the caller's end tells the port the line's peer has.
int LocalPort(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
  return ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port);
}

// A connection accepted by an IPv6 socket on the wildcard (dual-stack, so an
// IPv4 caller arrives IPv4-mapped) or ::1; empty where the host has no IPv6.
DescriptorPair Ipv6Pair(bool callerOnIpv4) {
  const OwnedFd listener(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int off = 0;
  setsockopt(listener.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = callerOnIpv4 ? in6addr_any : in6addr_loopback;
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (listener.get() < 0 || bind(listener.get(), generic, size) != 0 ||
      listen(listener.get(), 1) != 0 || getsockname(listener.get(), generic, &size) != 0) {
    return {};
  }
  OwnedFd caller;
  if (callerOnIpv4) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = address.sin6_port;
    caller = OwnedFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connect(caller.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
      return {};
    }
  } else {
    caller = OwnedFd(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connect(caller.get(), generic, size) != 0) return {};
  }
  OwnedFd line(accept(listener.get(), nullptr, nullptr));
  return {std::move(line), std::move(caller)};
}

TEST(TcpPeerOf, ATcpSocketGivesItsCallersNumericAddressAndPort) {
  struct Case {
    const char* name;
    DescriptorPair pair;
    std::string address;
  };
  Case cases[] = {
      {"IPv4", fdtest::TcpPair(), "127.0.0.1"},
      {"IPv6", Ipv6Pair(false), "::1"},
      {"IPv4 on a dual-stack listener", Ipv6Pair(true), "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.pair.line.get() < 0) {
      ASSERT_STRNE(c.name, "IPv4");  // only IPv6 may be missing on a host
      continue;
    }
    const std::optional<PeerAddress> peer = TcpPeerOf(c.pair.line.get());
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->address, c.address);
    EXPECT_EQ(peer->port, LocalPort(c.pair.caller.get()));
  }
}

TEST(TcpPeerOf, AnyOtherDescriptorGivesNothing) {
  const DescriptorPair unixSockets = fdtest::UnixSocketPair();
  const DescriptorPair pipeEnds = fdtest::InputPipe();
  const DescriptorPair pty = fdtest::PtyPair();
  const OwnedFd unconnected(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const OwnedFd datagram(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  int closed = -1;
  {
    const DescriptorPair gone = fdtest::InputPipe();
    closed = gone.line.get();
  }
  const struct {
    const char* name;
    int fd;
  } kCases[] = {
      {"a Unix socket", unixSockets.line.get()},
      {"a pipe", pipeEnds.line.get()},
      {"a pseudo-terminal", pty.line.get()},
      {"a TCP socket with no peer", unconnected.get()},
      {"a UDP socket", datagram.get()},
      {"a closed descriptor", closed},
      {"no descriptor", -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TcpPeerOf(c.fd), std::nullopt);
  }
}

}  // namespace
}  // namespace nelk
