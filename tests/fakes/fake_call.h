// A call wired to a fake clock, line and console, in a scratch directory.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "door/call.h"
#include "door/startup.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_console.h"
#include "fakes/fake_line.h"
#include "support/current_directory.h"
#include "support/scratch_dir.h"

namespace nelk::testing {

/// The call's scratch directory, which is the process's current directory
/// while it lives; the previous one is restored afterwards.
class CallDir : public ScratchDir {
 public:
  /// Writes a file (bytes as given) relative to the scratch directory; throws
  /// std::runtime_error on failure.
  void Write(std::string_view name, std::string_view bytes) const { WriteFile(name, bytes); }
  /// Reads a file relative to the scratch directory ("" when missing).
  std::string Read(std::string_view name) const { return ReadFile(name).value_or(""); }

 private:
  const CurrentDirectory cwd_{path()};
};

/// A call with fakes. Start-up gets the fake line and console through Host();
/// Connect() wires them directly for tests of single operations.
class FakeCall {
 public:
  FakeCall();

  /// Wires the fakes into the call as start-up would for the port.
  void Connect(int port);
  /// The host start-up opens its line and console from (once).
  DoorHost Host();
  /// The ports start-up asked for (-1 when it opened no line).
  int openedPort() const { return openedPort_; }
  /// The log lines' texts (date and time cut off, and the "Pid <n>: " of
  /// this process, which a line without a node begins with).
  std::vector<std::string> LogTexts() const;

  CallDir dir;
  FakeClock clock;
  FakeLine* line;        // owned by call once connected
  FakeConsole* console;  // owned by call once connected
  Call call;

 private:
  std::unique_ptr<FakeLine> lineOwner_;
  std::unique_ptr<FakeConsole> consoleOwner_;
  int openedPort_ = -1;
};

}  // namespace nelk::testing
