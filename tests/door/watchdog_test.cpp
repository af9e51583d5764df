// The watchdog with a fake clock: ticks between steps, the carrier test, the time count.
#include "door/watchdog.h"

#include <gtest/gtest.h>

#include <csignal>

#include "door/door_exit.h"
#include "door/input_line.h"
#include "door/pause.h"
#include "door/switches.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "platform/signals.h"

namespace nelk {
namespace {

using testing::FakeCall;

class WatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Connect(1);
    StartWatchdog(fake.call);
  }
  // Reads answers until the door ends; returns its exit.
  DoorExit RunUntilEnd() {
    try {
      for (int i = 0; i < 1000; ++i) InputLine(fake.call);
    } catch (const DoorExit& end) {
      return end;
    }
    ADD_FAILURE() << "the door did not end";
    return {};
  }
  FakeCall fake;
};

TEST_F(WatchdogTest, LostCarrierEndsTheDoorAtTheNextTick) {
  fake.line->DropCarrierAfter(4.5);
  const DoorExit end = RunUntilEnd();
  EXPECT_EQ(kExitNormal, end.status);
  EXPECT_DOUBLE_EQ(1005.0, fake.clock.Monotonic());
  EXPECT_EQ(std::vector<std::string>{"-- CARRIER DROPPED --"}, fake.LogTexts());
  EXPECT_EQ("\x1b[H\x1b[2J-- CARRIER DROPPED --\n\r\r\n", fake.console->screen());
  EXPECT_EQ("", fake.line->sent());  // the caller is not told
  EXPECT_TRUE(fake.line->deinitialised());
}

TEST_F(WatchdogTest, TicksCountTheTimeLeftWhileTheCallerTypes) {
  fake.call.state.timeLeft = 600;
  fake.line->Type("a", 2.5);
  fake.line->Type("\r", 7.2);
  EXPECT_EQ("A", InputLine(fake.call));
  EXPECT_DOUBLE_EQ(593, fake.call.state.timeLeft);
}

TEST_F(WatchdogTest, NoTimeLimitCountsBelowZeroAndNeverEndsTheCall) {
  fake.line->Type("\r", 300);
  EXPECT_EQ("", InputLine(fake.call));
  EXPECT_DOUBLE_EQ(-300, fake.call.state.timeLeft);
}

TEST_F(WatchdogTest, TickRunsBetweenOutputsOfALongText) {
  fake.line->DropCarrierAfter(0.5);
  fake.clock.Advance(1.0);
  try {
    SendText(fake.call.io, "line one");
    SendText(fake.call.io, "line two");
    FAIL() << "the tick did not end the door";
  } catch (const DoorExit&) {
  }
  EXPECT_EQ("", fake.line->sent());
}

TEST_F(WatchdogTest, PauseOutsideTheWatchdogEndsAtTheNextTick) {
  fake.clock.Advance(0.25);
  Pause(fake.call, 2);
  EXPECT_DOUBLE_EQ(1001.0, fake.clock.Monotonic());
}

TEST_F(WatchdogTest, PauseEndsOnALocalKeyButNotOnALineKey) {
  FakeCall local;
  local.Connect(kLocalPort);
  local.line->Type("x", 0.5);
  local.console->Type("k", 1.5);
  Pause(local.call, 3);
  EXPECT_DOUBLE_EQ(1001.5, local.clock.Monotonic());
  EXPECT_TRUE(local.console->KeyWaiting());  // the key stays for the next reading

  FakeCall full;
  full.Connect(kLocalPort);
  Pause(full.call, 2);
  EXPECT_DOUBLE_EQ(1002.0, full.clock.Monotonic());
}

TEST_F(WatchdogTest, HangUpSignalEndsTheCallAsALostCarrier) {
  InstallSignalHandlers();
  std::raise(SIGHUP);
  const DoorExit end = RunUntilEnd();
  EXPECT_EQ(0, end.signal);
  EXPECT_EQ(std::vector<std::string>{"-- CARRIER DROPPED --"}, fake.LogTexts());
}

TEST_F(WatchdogTest, TerminateSignalEndsTheCallAndIsRaisedAgainLater) {
  InstallSignalHandlers();
  std::raise(SIGTERM);
  const DoorExit end = RunUntilEnd();
  EXPECT_EQ(SIGTERM, end.signal);
  EXPECT_EQ(std::vector<std::string>{"-- ENDED BY SIGTERM --"}, fake.LogTexts());
}

// A call with a time limit and the texts of the warning, the time-up and log-off.
class TimeLimitTest : public WatchdogTest {
 protected:
  void SetUp() override {
    WatchdogTest::SetUp();
    fake.call.prompts[19] = "Only";
    fake.call.prompts[20] = "minutes left";
    fake.call.prompts[21] = "Time is up";
    fake.call.prompts[37] = "Log off?";
    fake.call.prompts[38] = "YN";
    fake.call.state.promptStart = "\r\x1b[K";
  }
  // Counts the two-minute warnings sent.
  int Warnings() const { return testing::CountOf(fake.line->sent(), "Only\a 2 minutes left\n\r"); }
};

TEST_F(TimeLimitTest, ThreeMinutesWarnAfterSixtyTicksAndEndAfterOneHundredEighty) {
  fake.call.state.timeLeft = 180;
  fake.line->Type("\r", 59.5);
  InputLine(fake.call);
  EXPECT_EQ(0, Warnings());
  fake.line->Type("\r", 1.0);
  InputLine(fake.call);
  EXPECT_EQ(1, Warnings());
  // The time-up text, a pause of the full 2 seconds, then the log-off question.
  fake.line->Type("Y\r", 125);
  const DoorExit end = RunUntilEnd();
  EXPECT_EQ(kExitNormal, end.status);
  const std::string& sent = fake.line->sent();
  EXPECT_NE(std::string::npos, sent.find("\n\r\aTime is up\r\x1b[KLog off? Y"));
  EXPECT_EQ(1, Warnings());
  EXPECT_EQ(std::vector<std::string>{"* OFFLINE *"}, fake.LogTexts());
}

TEST_F(TimeLimitTest, TwoMinutesGiveNoWarningAndEndAfterOneHundredTwentyTicks) {
  fake.call.state.timeLeft = 120;
  fake.line->Type("\r", 119.5);
  InputLine(fake.call);
  EXPECT_EQ(std::string::npos, fake.line->sent().find("Time is up"));
  fake.line->Type("\r", 3.0);  // the log-off question after the 2-second pause
  RunUntilEnd();
  EXPECT_EQ(0, Warnings());
  EXPECT_NE(std::string::npos, fake.line->sent().find("Time is up"));
  EXPECT_DOUBLE_EQ(1000 + 119.5 + 3.0, fake.clock.Monotonic());
}

TEST_F(TimeLimitTest, ALimitInMinutesThatBinaryFractionsMissEndsOnTime) {
  fake.call.state.timeLeft = ReadSwitches("-T2.05").at(0).number;  // 123 seconds
  fake.line->Type("\r", 3.5);
  InputLine(fake.call);
  EXPECT_EQ(1, Warnings());
  fake.line->Type("\r", 119);
  InputLine(fake.call);
  EXPECT_EQ(std::string::npos, fake.line->sent().find("Time is up"));
  fake.line->Type("\r", 3.0);  // the log-off question after the 2-second pause
  EXPECT_EQ(kExitNormal, RunUntilEnd().status);
  EXPECT_NE(std::string::npos, fake.line->sent().find("Time is up"));
  EXPECT_DOUBLE_EQ(1000 + 3.5 + 119 + 3.0, fake.clock.Monotonic());
}

TEST_F(TimeLimitTest, CarrierLossWhileTheTimeUpQuestionWaitsEndsTheDoor) {
  fake.call.state.timeLeft = 3;
  fake.line->DropCarrierAfter(6.5);
  const DoorExit end = RunUntilEnd();
  EXPECT_EQ(kExitNormal, end.status);
  EXPECT_EQ(std::vector<std::string>{"-- CARRIER DROPPED --"}, fake.LogTexts());
  EXPECT_LE(fake.clock.Monotonic(), 1000 + 6.5 + 1.0);
}

TEST_F(TimeLimitTest, CarrierLossDuringTheTimeUpPauseEndsTheDoorAtOnce) {
  fake.call.state.timeLeft = 3;
  fake.line->DropCarrierAfter(3.5);  // inside the 2-second pause after the time-up text
  const DoorExit end = RunUntilEnd();
  EXPECT_EQ(kExitNormal, end.status);
  EXPECT_EQ(std::vector<std::string>{"-- CARRIER DROPPED --"}, fake.LogTexts());
  EXPECT_LE(fake.clock.Monotonic(), 1000 + 3.5 + 0.25);
}

TEST_F(TimeLimitTest, DecliningAtTimeUpGoesOnWithoutAnotherTimeUp) {
  fake.call.state.timeLeft = 3;
  fake.line->Type("N\r", 5.5);
  fake.line->Type("\r", 300);
  InputLine(fake.call);
  EXPECT_LT(fake.call.state.timeLeft, -290);
  const std::string& sent = fake.line->sent();
  EXPECT_EQ(sent.find("Time is up"), sent.rfind("Time is up"));
}

TEST(LocalKeyboard, EndOfInputInLocalModeEndsTheCallCleanly) {
  FakeCall fake;
  fake.Connect(kLocalPort);
  fake.console->Type("ab", 1);
  fake.console->CloseAfter(2);
  try {
    InputLine(fake.call);
    FAIL() << "the door did not end";
  } catch (const DoorExit& end) {
    EXPECT_EQ(kExitNormal, end.status);
  }
  EXPECT_EQ(std::vector<std::string>{"-- LOCAL CONSOLE CLOSED --"}, fake.LogTexts());
}

}  // namespace
}  // namespace nelk
