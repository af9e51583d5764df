// A scripted local console for in-process tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_clock.h"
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
  struct Arrival {
    double at;
    char key;
  };
  void Arrive();

  FakeClock& clock_;
  std::vector<Arrival> script_;
  size_t next_ = 0;
  std::string keys_;
  std::optional<double> closeAt_;
  std::string screen_;
};

}  // namespace nelk::testing
