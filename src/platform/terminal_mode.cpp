// Raw mode for a terminal, restored when the holder goes away.
#include "platform/terminal_mode.h"

#include <unistd.h>

#include "platform/signals.h"

namespace nelk {

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
  active_ = true;
  raw_ = saved_;
  cfmakeraw(&raw_);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  RegisterTerminalRestore(fd_, saved_);
  Apply();
}

RawTerminal::~RawTerminal() {
  if (!active_) return;
  // TCSANOW, not TCSADRAIN: a terminal stopped by XOFF or hung up would never drain.
  tcsetattr(fd_, TCSANOW, &saved_);
  ForgetTerminalRestore(fd_);
}

void RawTerminal::Apply() {
  if (active_) tcsetattr(fd_, TCSANOW, &raw_);
}

}  // namespace nelk
