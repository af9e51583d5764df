// A call wired to a fake clock, line and console, in a scratch directory.
#pragma once

#include <memory>
#include <string>

#include "door/call.h"
#include "door/startup.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_console.h"
#include "fakes/fake_line.h"

namespace nelk::testing {

/// A scratch directory that is the process's current directory while it lives.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  /// Writes a file (bytes as given) relative to the scratch directory.
  void Write(const std::string& name, const std::string& bytes) const;
  /// Reads a file relative to the scratch directory ("" when missing).
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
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
  /// The log lines' texts (date and time cut off).
  std::vector<std::string> LogTexts() const;

  ScratchDir dir;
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
