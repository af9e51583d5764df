// The local console: the sysop's screen and keyboard beside the caller's line.
#pragma once

#include <string_view>

namespace nelk {

/// The local screen and keyboard. The real console is the terminal of the
/// door's standard input and output or its controlling terminal
/// (terminal_console.h); tests use a scripted fake.
class Console {
 public:
  virtual ~Console() = default;

  /// Queues bytes for the local screen (written out by Flush).
  virtual void Write(std::string_view bytes) = 0;
  /// Writes out what is queued; output that cannot be written is dropped.
  virtual void Flush() = 0;
  /// True when a local key waits.
  virtual bool KeyWaiting() = 0;
  /// The next local key, or -1 when none waits. Never waits.
  virtual int ReadKey() = 0;
  /// Throws away the keys typed and not yet read.
  virtual void FlushKeys() = 0;
  /// True once the keyboard has ended (end of input, a hung-up terminal).
  virtual bool Closed() = 0;
  /// The descriptor to wait on for keys, or -1.
  virtual int PollFd() const = 0;
};

/// A console that shows nothing and never has a key: the door's console when
/// the caller's line is its only terminal.
class NullConsole : public Console {
 public:
  void Write(std::string_view) override {}
  void Flush() override {}
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return -1; }
  void FlushKeys() override {}
  bool Closed() override { return false; }
  int PollFd() const override { return -1; }
};

}  // namespace nelk
