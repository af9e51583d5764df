// Signals that end a call: SIGINT, SIGTERM and SIGHUP, seen between the door's steps.
#pragma once

#include <termios.h>

namespace nelk {

/// Installs the handlers: SIGPIPE and SIGXFSZ are ignored (a write to a
/// dropped caller or past the file size limit fails instead), SIGINT, SIGTERM
/// and SIGHUP are recorded and wake any wait.
/// Fatal signals (SIGSEGV, SIGABRT, ...) restore the terminals registered with
/// RegisterTerminalRestore before the process dies.
void InstallSignalHandlers();

/// The descriptor that becomes readable when a recorded signal arrives; wait on
/// it beside the line and the console.
int SignalWakeFd();

/// The recorded signal (SIGINT, SIGTERM or SIGHUP) taken once, or 0.
int TakeSignal();

/// True while a recorded signal waits to be taken; it stays recorded, so
/// that a host call interrupted by it gives up instead of trying again.
bool SignalPending();

/// How many signals TakeSignal has given out so far. Each ends the program's
/// work, so an object that keeps the count from its start knows by a change
/// that the end has come, also when the signal was taken elsewhere.
unsigned SignalsTaken();

/// Whether a signal that ends the call has come since this was made: one is
/// recorded now, or TakeSignal has given one out since (the door may have
/// taken it already).
class SignalWatch {
 public:
  SignalWatch() : takenAtStart_(SignalsTaken()) {}
  bool Signalled() const { return SignalPending() || SignalsTaken() != takenAtStart_; }

 private:
  unsigned takenAtStart_;
};

/// Remembers a terminal's settings so that a fatal signal can put them back;
/// Forget when the terminal has been restored normally.
void RegisterTerminalRestore(int fd, const termios& settings);
void ForgetTerminalRestore(int fd);

}  // namespace nelk
