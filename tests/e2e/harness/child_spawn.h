// Starting a child program in a session of its own with exactly the descriptors it is given.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace nelk {

/// What the child gets.
struct ChildSpec {
  std::string program;                   ///< path of the executable
  std::vector<std::string> args;         ///< argv[1] on (argv[0] is the program)
  std::vector<std::string> environment;  ///< the whole environment, "NAME=value"
  std::string workDir;                   ///< empty: the harness's own
  /// fds[i] becomes descriptor i of the child; -1 leaves descriptor i closed.
  /// Every other descriptor is closed in the child.
  std::vector<int> fds;
  /// Makes descriptor 0 (a terminal slave) the child's controlling terminal.
  bool controllingTerminal = false;
};

/// Forks and executes the program in a new session (setsid), with default
/// signal dispositions and an empty signal mask. Returns the child's pid once
/// the program runs. Throws std::runtime_error when fork fails or when the
/// child could not be set up or the program could not be executed (the child
/// has then been reaped).
pid_t SpawnChild(const ChildSpec& launch);

}  // namespace nelk
