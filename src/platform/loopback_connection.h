// A TCP connection to a port of this host's loopback address, put on a chosen descriptor.
#pragma once

#include <optional>

namespace nelk {

/// Why a loopback connection was not made: the host call that failed
/// ("socket", "connect", "fcntl" or "dup2") and the errno it left.
struct LoopbackFailure {
  const char* call;
  int err;
};

/// Connects by TCP to 127.0.0.1:port and puts the connection on descriptor
/// targetFd, replacing what was open there, inherited by the program this
/// process executes next. nullopt once connected; otherwise the failure, with
/// no descriptor of the attempt left open.
std::optional<LoopbackFailure> ConnectLoopback(int port, int targetFd);

}  // namespace nelk
