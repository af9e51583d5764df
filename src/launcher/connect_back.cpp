// Connecting back to a BBS that listens on a loopback port for its door.
#include "launcher/connect_back.h"

#include <cstring>
#include <optional>
#include <string>

#include "launcher/launcher_error.h"
#include "platform/loopback_connection.h"

namespace nelk {

void ConnectBack(int port, int targetFd) {
  const std::optional<LoopbackFailure> failure = ConnectLoopback(port, targetFd);
  if (!failure) return;
  throw LauncherError("cannot connect to 127.0.0.1:" + std::to_string(port) + " (" +
                      failure->call + "): " + std::strerror(failure->err));
}

}  // namespace nelk
