// Raw mode for a terminal, restored when the holder goes away.
#pragma once

#include <termios.h>

namespace nelk {

/// Puts a terminal in raw mode (bytes in and out unchanged, no echo, no
/// signals from keys, reads of single bytes) for as long as it lives, and puts
/// the saved settings back when destroyed. A descriptor that is not a terminal
/// is left alone.
class RawTerminal {
 public:
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  /// True when fd is a terminal whose settings were saved.
  bool active() const { return active_; }
  /// The raw settings in force; change them with Apply.
  termios& settings() { return raw_; }
  /// Applies changed raw settings (for example IXON for flow control).
  void Apply();

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
  termios raw_{};
};

}  // namespace nelk
