// The far end of a caller's TCP socket: its numeric address and port.
#include "platform/peer_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <utility>

namespace nelk {
namespace {

// The storage read as the address structure of its family.
template <typename Address>
Address As(const sockaddr_storage& storage) {
  Address address{};
  std::memcpy(&address, &storage, sizeof address);
  return address;
}

std::optional<std::string> Numeric(int family, const void* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (inet_ntop(family, address, text, sizeof text) == nullptr) return std::nullopt;
  return std::string(text);
}

std::optional<PeerAddress> FromIpv4(const sockaddr_in& peer) {
  std::optional<std::string> address = Numeric(AF_INET, &peer.sin_addr);
  if (!address) return std::nullopt;
  return PeerAddress{std::move(*address), ntohs(peer.sin_port)};
}

// A dual-stack listener sees an IPv4 caller as ::ffff:a.b.c.d: shown as the
// IPv4 address the caller has.
std::optional<PeerAddress> FromIpv6(const sockaddr_in6& peer) {
  std::optional<std::string> address;
  if (IN6_IS_ADDR_V4MAPPED(&peer.sin6_addr)) {
    in_addr ipv4{};
    std::memcpy(&ipv4, peer.sin6_addr.s6_addr + 12, sizeof ipv4);
    address = Numeric(AF_INET, &ipv4);
  } else {
    address = Numeric(AF_INET6, &peer.sin6_addr);
  }
  if (!address) return std::nullopt;
  return PeerAddress{std::move(*address), ntohs(peer.sin6_port)};
}

}  // namespace

std::optional<PeerAddress> TcpPeerOf(int fd) {
  if (fd < 0) return std::nullopt;
  int type = 0;
  socklen_t typeSize = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_STREAM) {
    return std::nullopt;
  }
  sockaddr_storage peer{};
  socklen_t peerSize = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) return std::nullopt;
  if (peer.ss_family == AF_INET) return FromIpv4(As<sockaddr_in>(peer));
  if (peer.ss_family == AF_INET6) return FromIpv6(As<sockaddr_in6>(peer));
  return std::nullopt;
}

}  // namespace nelk
