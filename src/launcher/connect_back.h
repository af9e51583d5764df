// Connecting back to a BBS that listens on a loopback port for its door.
#pragma once

namespace nelk {

/// The descriptor the door gets the connection as (-P3).
inline constexpr int kConnectBackDescriptor = 3;

/// Connects by TCP to 127.0.0.1:port and puts the connection on descriptor
/// targetFd (replacing what was open there), inherited by the program this
/// process executes next. Throws LauncherError when the connection cannot be
/// made.
void ConnectBack(int port, int targetFd);

}  // namespace nelk
