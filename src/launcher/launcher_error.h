// A failure of the launcher before the door runs, and the exit status it gives.
#pragma once

#include <stdexcept>
#include <string>

namespace nelk {

/// Why nelkdrop cannot start the door: a message for the sysop (shown after
/// "nelkdrop: " on standard error).
class LauncherError : public std::runtime_error {
 public:
  explicit LauncherError(const std::string& message) : std::runtime_error(message) {}
};

/// nelkdrop's own exit status when it cannot start the door (the door's own
/// statuses are 0 and 1).
inline constexpr int kExitLauncherError = 2;

}  // namespace nelk
