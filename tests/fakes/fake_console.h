// A scripted local console for in-process tests.
#pragma once

#include <string>
#include <string_view>

#include "fakes/fake_clock.h"
#include "fakes/scripted_bytes.h"
#include "platform/console.h"

namespace nelk::testing {

/// A local screen that records what it is shown, and a keyboard whose keys
/// arrive at scripted times; the keyboard can close at a scripted time.
class FakeConsole final : public Console {
 public:
  explicit FakeConsole(FakeClock& clock);

  void Type(std::string_view keys, double after = 0);
  void CloseAfter(double after);
  const std::string& screen() const { return screen_; }
  void ClearScreen() { screen_.clear(); }

  void Write(std::string_view bytes) override { screen_.append(bytes); }
  void Flush() override {}
  bool KeyWaiting() override;
  int ReadKey() override;
  void FlushKeys() override;
  bool Closed() override;
  int PollFd() const override { return -1; }

 private:
  void Arrive();

  ScriptedBytes input_;  // the end is the keyboard closing
  std::string keys_;
  std::string screen_;
};

}  // namespace nelk::testing
