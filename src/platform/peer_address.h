// The far end of a caller's TCP socket: its numeric address and port.
#pragma once

#include <optional>
#include <string>

namespace nelk {

/// Where a TCP connection comes from.
struct PeerAddress {
  std::string address;  // numeric: 192.0.2.7, 2001:db8::7; an IPv4-mapped IPv6 one as IPv4
  int port = 0;
};

/// The far end of descriptor fd when it is a connected AF_INET or AF_INET6
/// stream socket; nothing for any other descriptor (a terminal, a pipe, a
/// Unix socket, a socket with no peer, one that is not open).
std::optional<PeerAddress> TcpPeerOf(int fd);

}  // namespace nelk
