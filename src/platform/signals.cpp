// Signals that end a call: SIGINT, SIGTERM and SIGHUP, seen between the door's steps.
#include "platform/signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace nelk {
namespace {

int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t pendingSignal = 0;
unsigned signalsTaken = 0;  // changed outside handlers only

// Terminals to put back if the process dies of a fatal signal. Written only
// outside handlers; read by the handler with plain loads.
struct SavedTerminal {
  volatile int fd = -1;
  termios settings{};
};
std::array<SavedTerminal, 4> savedTerminals;

// The handlers that were in place before ours (a sanitizer's, say), put back
// before a fatal signal is raised again so that they still report.
constexpr int kMaxSignal = 65;
std::array<struct sigaction, kMaxSignal> previousActions{};

void RecordSignal(int sig) {
  pendingSignal = sig;
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
  }
}

void RestoreAndDie(int sig) {
  for (const SavedTerminal& saved : savedTerminals) {
    if (saved.fd >= 0) tcsetattr(saved.fd, TCSANOW, &saved.settings);
  }
  sigaction(sig, &previousActions[sig], nullptr);
  raise(sig);
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, sig < kMaxSignal ? &previousActions[sig] : nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  Handle(SIGPIPE, SIG_IGN);
  // A file at the size limit fails its write instead of killing the door.
  Handle(SIGXFSZ, SIG_IGN);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) Handle(sig, RecordSignal);
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) {
    Handle(sig, RestoreAndDie);
  }
}

int SignalWakeFd() { return wakePipe[0]; }

int TakeSignal() {
  const int sig = pendingSignal;
  if (sig == 0) return 0;
  ++signalsTaken;
  pendingSignal = 0;
  char drain[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
  }
  return sig;
}

bool SignalPending() { return pendingSignal != 0; }

unsigned SignalsTaken() { return signalsTaken; }

void RegisterTerminalRestore(int fd, const termios& settings) {
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.fd < 0 || saved.fd == fd) {
      saved.settings = settings;
      saved.fd = fd;
      return;
    }
  }
}

void ForgetTerminalRestore(int fd) {
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.fd == fd) saved.fd = -1;
  }
}

}  // namespace nelk
