// How a child process ended: its exit code or the signal that killed it.
#include "harness/exit_status.h"

#include <sys/wait.h>

#include <cstring>

namespace nelk {

ExitStatus Exited(int code) { return ExitStatus{false, code, 0}; }

ExitStatus KilledBy(int signal) { return ExitStatus{true, 0, signal}; }

ExitStatus FromWaitStatus(int status) {
  if (WIFSIGNALED(status)) return KilledBy(WTERMSIG(status));
  return Exited(WEXITSTATUS(status));
}

std::string Describe(const ExitStatus& status) {
  if (!status.signaled) return "exit " + std::to_string(status.code);
  return "signal " + std::to_string(status.signal) + " (" + strsignal(status.signal) + ")";
}

void PrintTo(const ExitStatus& status, std::ostream* out) { *out << Describe(status); }

}  // namespace nelk
