// Starting a child program in a session of its own with exactly the descriptors it is given.
#include "harness/child_spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "harness/unique_fd.h"

namespace nelk {
namespace {

constexpr size_t kMaxFds = 16;
// Sources are first moved to this number or above, so that placing them at
// 0..n-1 never overwrites another source.
constexpr int kParkingFd = 64;

// What the child reports when its set-up fails before the program runs.
struct ChildFailure {
  int stage = 0;
  int error = 0;
};

const char* StageName(int stage) {
  switch (stage) {
    case 1: return "setsid";
    case 2: return "dup";
    case 3: return "TIOCSCTTY";
    case 4: return "chdir";
    case 5: return "exec";
    default: return "set-up";
  }
}

// Only async-signal-safe calls from here to execve: the parent may have threads.
[[noreturn]] void Report(int errorFd, int stage) {
  const ChildFailure failure{stage, errno};
  [[maybe_unused]] const ssize_t written = ::write(errorFd, &failure, sizeof failure);
  ::_exit(127);
}

void ResetSignals() {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &action, nullptr);
}

// Puts each given descriptor at its number, closing the numbers given none.
void PlaceDescriptors(const std::vector<int>& fds, int errorFd) {
  std::array<int, kMaxFds> parked{};
  for (size_t i = 0; i < fds.size(); ++i) {
    parked[i] = fds[i] < 0 ? -1 : ::fcntl(fds[i], F_DUPFD, kParkingFd);
    if (fds[i] >= 0 && parked[i] < 0) Report(errorFd, 2);
  }
  for (size_t i = 0; i < fds.size(); ++i) {
    const int target = static_cast<int>(i);
    if (parked[i] < 0) {
      ::close(target);
    } else if (::dup2(parked[i], target) < 0) {
      Report(errorFd, 2);
    }
  }
}

// Closes every descriptor from firstFree on except the error report's own,
// which is moved down to the first free number (and closes at exec).
int CloseTheRest(unsigned firstFree, int errorFd) {
  const int moved = ::fcntl(errorFd, F_DUPFD_CLOEXEC, static_cast<int>(firstFree));
  if (moved < 0) Report(errorFd, 2);
  const auto kept = static_cast<unsigned>(moved);
  if (kept > firstFree) ::close_range(firstFree, kept - 1, 0);
  ::close_range(kept + 1, ~0U, 0);
  return moved;
}

[[noreturn]] void RunChild(const ChildSpec& launch, char* const* argv, char* const* envp,
                           int errorFd) {
  ResetSignals();
  if (::setsid() < 0) Report(errorFd, 1);
  const int parkedError = ::fcntl(errorFd, F_DUPFD_CLOEXEC, kParkingFd);
  if (parkedError < 0) Report(errorFd, 2);
  PlaceDescriptors(launch.fds, parkedError);
  if (launch.controllingTerminal && ::ioctl(0, TIOCSCTTY, 0) != 0) Report(parkedError, 3);
  errorFd = CloseTheRest(static_cast<unsigned>(launch.fds.size()), parkedError);
  if (!launch.workDir.empty() && ::chdir(launch.workDir.c_str()) != 0) Report(errorFd, 4);
  ::execve(launch.program.c_str(), argv, envp);
  Report(errorFd, 5);
}

std::vector<char*> PointersTo(const std::string& first, const std::vector<std::string>& rest) {
  std::vector<char*> pointers;
  if (!first.empty()) pointers.push_back(const_cast<char*>(first.c_str()));
  for (const std::string& text : rest) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Waits (bounded) for the child's report: end of file means the program runs.
void AwaitExec(pid_t pid, const UniqueFd& errorRead, const ChildSpec& launch) {
  pollfd entry{errorRead.get(), POLLIN, 0};
  ChildFailure failure;
  ssize_t got = -1;
  if (::poll(&entry, 1, 10000) > 0) {
    do {
      got = ::read(errorRead.get(), &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
  }
  if (got == 0) return;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (got != static_cast<ssize_t>(sizeof failure)) {
    throw std::runtime_error("child " + launch.program + " did not report its start");
  }
  throw std::runtime_error("cannot start " + launch.program + ": " + StageName(failure.stage) +
                           ": " + std::strerror(failure.error));
}

}  // namespace

pid_t SpawnChild(const ChildSpec& launch) {
  if (launch.fds.size() > kMaxFds) throw std::runtime_error("too many descriptors for the child");
  const std::vector<char*> argv = PointersTo(launch.program, launch.args);
  const std::vector<char*> envp = PointersTo("", launch.environment);
  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed: " + std::string(std::strerror(errno)));
  }
  const UniqueFd errorRead(errorPipe[0]);
  UniqueFd errorWrite(errorPipe[1]);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
  if (pid == 0) RunChild(launch, argv.data(), envp.data(), errorWrite.get());
  errorWrite.Reset();
  AwaitExec(pid, errorRead, launch);
  return pid;
}

}  // namespace nelk
