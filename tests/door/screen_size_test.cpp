// Which screen size counts during a call: the telnet client's reports against -L and the length command.
#include "door/screen_size.h"

#include <gtest/gtest.h>

#include "door/screen_length.h"
#include "door/wait.h"
#include "fakes/fake_call.h"

namespace nelk {
namespace {

using testing::FakeCall;

TEST(ScreenSize, AReportCountsWithTheSessionSwitchAndLeavesAFixedLength) {
  const struct {
    const char* name;
    bool openSession;
    bool lengthFixed;
    std::optional<WindowSize> report;
    int length;
    int width;
  } kCases[] = {
      {"-S", true, false, WindowSize{100, 40}, 40, 100},
      {"-S and a fixed length", true, true, WindowSize{100, 40}, 30, 100},
      {"-S, no report", true, false, std::nullopt, 30, 80},
      {"no -S", false, false, WindowSize{100, 40}, 30, 80},
  };
  for (const auto& c : kCases) {
    FakeCall fake;
    fake.Connect(1);
    CallState& state = fake.call.state;
    state.screenLength = 30;
    state.openSession = c.openSession;
    state.screenLengthFixed = c.lengthFixed;
    if (c.report) fake.line->ReportWindowSize(*c.report);
    TakeReportedWindowSize(fake.call);
    EXPECT_EQ(c.length, state.screenLength) << c.name;
    EXPECT_EQ(c.width, state.screenWidth) << c.name;
  }
}

// A window resized during the call counts from the wait for a key on; once
// the caller has set the length, only the width follows the window.
TEST(ScreenSize, TheWaitForAKeyTakesANewSizeUntilTheCallerSetsTheLength) {
  FakeCall fake;
  fake.Connect(1);
  fake.call.state.openSession = true;
  fake.call.prompts[36] = "Lines?";
  fake.line->ReportWindowSize({100, 40}, 0.5);
  WaitForKey(fake.call);
  EXPECT_EQ(40, fake.call.state.screenLength);
  EXPECT_EQ(100, fake.call.state.screenWidth);

  fake.line->TypeAnswers({"30"});
  SetScreenLength(fake.call);
  EXPECT_EQ(30, fake.call.state.screenLength);
  fake.line->ReportWindowSize({120, 50}, 0.5);
  WaitForKey(fake.call);
  EXPECT_EQ(30, fake.call.state.screenLength);
  EXPECT_EQ(120, fake.call.state.screenWidth);
}

}  // namespace
}  // namespace nelk
