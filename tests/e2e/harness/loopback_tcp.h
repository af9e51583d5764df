// A connected TCP pair on 127.0.0.1: the caller's end and the end handed to the door.
#pragma once

#include "harness/unique_fd.h"

namespace nelk {

/// The two ends of one loopback TCP connection.
struct TcpPair {
  UniqueFd client;  ///< the caller's end, kept by the harness
  UniqueFd server;  ///< the accepted end, as a BBS hands it to a door
};

/// Listens on 127.0.0.1 port 0, connects to it and accepts; the listening
/// socket is closed again. Both ends are close-on-exec. Throws
/// std::runtime_error on any failure.
TcpPair MakeLoopbackTcpPair();

}  // namespace nelk
