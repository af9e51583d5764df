// How a child process ended: its exit code or the signal that killed it.
#pragma once

#include <ostream>
#include <string>

namespace nelk {

/// The end of a process as waitpid reports it.
struct ExitStatus {
  bool signaled = false;  ///< true: killed by signal; false: exited with code
  int code = 0;
  int signal = 0;

  bool operator==(const ExitStatus&) const = default;
};

/// A normal exit with this code.
ExitStatus Exited(int code);
/// A death by this signal.
ExitStatus KilledBy(int signal);
/// The status from a waitpid status word.
ExitStatus FromWaitStatus(int status);
/// "exit 0" or "signal 9 (Killed)".
std::string Describe(const ExitStatus& status);
/// Lets GoogleTest print a status in failure messages.
void PrintTo(const ExitStatus& status, std::ostream* out);

}  // namespace nelk
