// A call wired to a fake clock, line and console, in a scratch directory.
#include "fakes/fake_call.h"

#include <unistd.h>

#include <sstream>
#include <utility>

#include "door/watchdog.h"

namespace nelk::testing {

// Hands one fake line and one fake console, driven by the same clock, to a call. Connect moves
// them in directly, while Host's factories give them out when called; ownership leaves only once,
// so a test picks one way. The raw pointers still reach the fakes for scripting while their new
// owner lives.
FakeCall::FakeCall()
    : lineOwner_(std::make_unique<FakeLine>(clock)),
      consoleOwner_(std::make_unique<FakeConsole>(clock)) {
  line = lineOwner_.get();
  console = consoleOwner_.get();
}

void FakeCall::Connect(int port) {
  call.state.port = port;
  // On the local port the line stays owned here and call.line is left as it was.
  if (port != kLocalPort) call.line = std::move(lineOwner_);
  call.console = std::move(consoleOwner_);
  call.io = CallerIo{port, call.line.get(), call.console.get(), &clock,
                     [this] { Checkpoint(call); }, {}, {}};
}

DoorHost FakeCall::Host() {
  DoorHost host;
  host.clock = &clock;
  host.openLine = [this](int port) -> std::unique_ptr<Line> {
    openedPort_ = port;
    return std::move(lineOwner_);
  };
  host.openLocalConsole = [this]() -> std::unique_ptr<Console> {
    return std::move(consoleOwner_);
  };
  host.openSysopConsole = [this](int) -> std::unique_ptr<Console> {
    return std::move(consoleOwner_);
  };
  return host;
}

std::vector<std::string> FakeCall::LogTexts() const {
  std::vector<std::string> texts;
  const std::string pidTag = "Pid " + std::to_string(getpid()) + ": ";
  std::istringstream log(dir.Read("NELK.LOG"));
  std::string entry;
  while (std::getline(log, entry)) {
    if (!entry.empty() && entry.back() == '\r') entry.pop_back();
    // An entry of 30 characters keeps its last 8; one of 22 or fewer stays whole.
    std::string text = entry.size() > 22 ? entry.substr(22) : entry;
    if (text.starts_with(pidTag)) text.erase(0, pidTag.size());
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace nelk::testing
