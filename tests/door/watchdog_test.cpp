// The watchdog with a fake clock: ticks between steps, the carrier test, the time count.
#include "door/watchdog.h"
#include "door/watched_reading.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <utility>
#include <vector>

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

// Runs the door's reading, sending and pausing against a fake clock that starts at 1000 seconds,
// and checks when a call ends and what it leaves behind. The fixture connects a fake call on port
// 1 and starts its watchdog; a test then sets limits and schedules keys, a carrier drop or a
// signal before it reads, since the clock moves on while the door waits. The end arrives as a
// thrown DoorExit, which the tests catch to compare the status, the clock, the log and the bytes
// sent. Tests that loop over cases build a new FakeCall for each, so no time or output carries
// over.
class WatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Connect(1);
    StartWatchdog(fake.call);
  }
  // Reads answers until the door ends; returns its exit.
  DoorExit RunUntilEnd() {
    try {
      // The bound turns a door that never ends into a test failure instead of an endless loop.
      for (int i = 0; i < 1000; ++i) InputLine(fake.call);
    } catch (const DoorExit& end) {
      return end;
    }
    // FAIL() returns without a value and so cannot be used in a function that returns one;
    // ADD_FAILURE records the failure and lets the empty exit be returned.
    ADD_FAILURE() << "the door did not end";
    return {};
  }
  FakeCall fake;
};

TEST_F(WatchdogTest, LostCarrierEndsTheDoorAtTheNextTick) {
  fake.line->DropCarrierAfter(4.5);
  const DoorExit end = RunUntilEnd();
  EXPECT_EQ(kExitNormal, end.status);
  // The carrier goes at 1004.5, between two ticks; the tick at 1005 is the first to see it.
  EXPECT_DOUBLE_EQ(1005.0, fake.clock.Monotonic());
  EXPECT_EQ(std::vector<std::string>{"-- CARRIER DROPPED --"}, fake.LogTexts());
  EXPECT_EQ("\x1b[H\x1b[2J-- CARRIER DROPPED --\n\r\r\n", fake.console->screen());
  EXPECT_EQ("", fake.line->sent());  // the caller is not told
  EXPECT_TRUE(fake.line->deinitialised());
}

// Each lag gets a call of its own. The Enter at 7.2 comes after the ticks of seconds 1 to 7, so
// 600 - 7 = 593 must be left whatever the lag.
TEST_F(WatchdogTest, ACoarseClockBehindTheExactOneNeitherDelaysNorHurriesATick) {
  for (const double lag : {0.0, 0.004, 0.01, kCoarseLagSeconds}) {
    FakeCall call;
    call.Connect(1);
    call.clock.SetCoarseLag(lag);
    StartWatchdog(call.call);
    call.call.state.timeLeft = 600;
    call.line->Type("a", 2.5);
    call.line->Type("\r", 7.2);
    EXPECT_EQ("A", InputLine(call.call)) << lag;
    EXPECT_DOUBLE_EQ(593, call.call.state.timeLeft) << lag;
    // One wait per tick and per key: none spent waiting for the coarse clock.
    EXPECT_LE(call.clock.waits(), 10) << lag;
  }
}

TEST_F(WatchdogTest, TicksCountTheTimeLeftWhileTheCallerTypes) {
  fake.call.state.timeLeft = 600;
  fake.line->Type("a", 2.5);
  fake.line->Type("\r", 7.2);
  EXPECT_EQ("A", InputLine(fake.call));
  EXPECT_DOUBLE_EQ(593, fake.call.state.timeLeft);
}

// Without -T and -W (0 each) the call has neither limit.
TEST_F(WatchdogTest, NoTimeLimitCountsBelowZeroAndNeverEndsTheCall) {
  // The key arrives at the very second of the 300th tick, and that tick is counted too: 0 - 300 =
  // -300.
  fake.line->Type("\r", 300);
  EXPECT_EQ("", InputLine(fake.call));
  EXPECT_DOUBLE_EQ(-300, fake.call.state.timeLeft);
}

TEST_F(WatchdogTest, TickRunsBetweenOutputsOfALongText) {
  fake.line->DropCarrierAfter(0.5);
  // Takes the clock past a tick while no door code runs, so the tick is still due when the first
  // text is sent.
  fake.clock.Advance(1.0);
  try {
    SendText(fake.call.io, "line one");
    SendText(fake.call.io, "line two");
    FAIL() << "the tick did not end the door";
  } catch (const DoorExit&) {
  }
  // Neither text may reach the line, not even the first one.
  EXPECT_EQ("", fake.line->sent());
}

// A tick due as a prompt is queued leaves the prompt queued: it goes out in
// the answer's wait, after the input typed before it is cleared, so that a
// quick answer to it is never cleared. A tick inside a long read writes out
// what was queued.
TEST_F(WatchdogTest, ATickAfterAPromptLeavesItQueuedAndATickInAReadWritesItOut) {
  fake.clock.Advance(1.0);
  const int before = fake.line->flushes();
  SendText(fake.call.io, "Prompt? ");
  EXPECT_EQ(before, fake.line->flushes());
  fake.clock.Advance(1.0);
  TurnDuringRead(fake.call);
  EXPECT_GT(fake.line->flushes(), before);
}

TEST_F(WatchdogTest, PauseLastsItsSecondsWhileTheTicksRun) {
  fake.call.state.timeLeft = 600;
  fake.clock.Advance(0.25);
  Pause(fake.call, 2);
  EXPECT_DOUBLE_EQ(1002.25, fake.clock.Monotonic());
  EXPECT_DOUBLE_EQ(598, fake.call.state.timeLeft);  // the ticks at 1001 and 1002 ran

  FakeCall local;
  local.Connect(kLocalPort);
  Pause(local.call, 2);
  EXPECT_DOUBLE_EQ(1002.0, local.clock.Monotonic());
}

TEST_F(WatchdogTest, PauseEndsOnAKeyFromEitherSideWhichBeginsTheNextAnswer) {
  fake.line->Type("m", 0.5);
  Pause(fake.call, 3);
  EXPECT_DOUBLE_EQ(1000.5, fake.clock.Monotonic());
  fake.line->Type("odem\r", 0.1);
  EXPECT_EQ("MODEM", InputLine(fake.call));

  FakeCall local;
  local.Connect(kLocalPort);
  local.console->Type("k", 1.5);
  Pause(local.call, 3);
  EXPECT_DOUBLE_EQ(1001.5, local.clock.Monotonic());
  local.console->Type("\r", 0.1);
  EXPECT_EQ("K", InputLine(local.call));
  // Only the pause's key survives the purge: the next answer starts afresh.
  local.console->Type("old", 0.1);
  local.clock.Advance(0.2);
  local.console->Type("new\r", 0.1);
  EXPECT_EQ("NEW", InputLine(local.call));
}

TEST_F(WatchdogTest, HangUpSignalEndsTheCallAsALostCarrier) {
  // The handlers must be in place before the raise: the default action of SIGHUP would end the
  // whole test program.
  InstallSignalHandlers();
  std::raise(SIGHUP);
  const DoorExit end = RunUntilEnd();
  // A hang-up leaves no signal number in the exit, unlike SIGTERM in the next test.
  EXPECT_EQ(0, end.signal);
  EXPECT_EQ(std::vector<std::string>{"-- CARRIER DROPPED --"}, fake.LogTexts());
}

TEST_F(WatchdogTest, TerminateSignalEndsTheCallAndIsRaisedAgainLater) {
  InstallSignalHandlers();
  std::raise(SIGTERM);
  const DoorExit end = RunUntilEnd();
  // The exit carries the signal's number, so whoever catches it can still raise the signal again.
  EXPECT_EQ(SIGTERM, end.signal);
  EXPECT_EQ(std::vector<std::string>{"-- ENDED BY SIGTERM --"}, fake.LogTexts());
}

// A call with a time limit and the texts of the warning, the time-up and log-off.
class TimeLimitTest : public WatchdogTest {
 protected:
  void SetUp() override {
    // The base must run first: it connects the call and starts the watchdog.
    WatchdogTest::SetUp();
    fake.call.prompts[19] = "Only";
    fake.call.prompts[20] = "minutes left";
    fake.call.prompts[21] = "Time is up";
    // The log-off question is given a text so that it would show in the sent bytes if it were
    // asked.
    fake.call.prompts[37] = "Log off?";
    fake.call.prompts[38] = "YN";
    fake.call.state.promptStart = "\r\x1b[K";
  }
  // Counts the two-minute warnings sent.
  int Warnings() const { return testing::CountOf(fake.line->sent(), "Only\a 2 minutes left\n\r"); }
};

TEST_F(TimeLimitTest, ThreeMinutesWarnAfterSixtyTicksAndEndAfterOneHundredEighty) {
  fake.call.state.timeLeft = 180;
  // At 59.5 seconds 59 ticks have run and 121 seconds are left, one too many for the warning.
  fake.line->Type("\r", 59.5);
  InputLine(fake.call);
  EXPECT_EQ(0, Warnings());
  // The time counts from now, so this key comes at 60.5, after the tick that leaves 120 seconds
  // and sends the warning.
  fake.line->Type("\r", 1.0);
  InputLine(fake.call);
  EXPECT_EQ(1, Warnings());
  // The time-up text, a pause of the full 2 seconds, then the exit screen.
  const DoorExit end = RunUntilEnd();
  EXPECT_EQ(kExitNormal, end.status);
  EXPECT_DOUBLE_EQ(1000 + 180 + 2, fake.clock.Monotonic());
  EXPECT_NE(std::string::npos, fake.line->sent().find("\n\r\aTime is up\f"));
  EXPECT_EQ(1, Warnings());
  EXPECT_EQ(std::vector<std::string>{"* OFFLINE *"}, fake.LogTexts());
}

// The first tick already leaves 119 seconds, so no tick brings the count down to 120 and the
// warning is not sent. At 119.5 one second is still left.
TEST_F(TimeLimitTest, TwoMinutesGiveNoWarningAndEndAfterOneHundredTwentyTicks) {
  fake.call.state.timeLeft = 120;
  fake.line->Type("\r", 119.5);
  InputLine(fake.call);
  EXPECT_EQ(std::string::npos, fake.line->sent().find("Time is up"));
  RunUntilEnd();
  EXPECT_EQ(0, Warnings());
  EXPECT_NE(std::string::npos, fake.line->sent().find("Time is up"));
  EXPECT_DOUBLE_EQ(1000 + 120 + 2, fake.clock.Monotonic());
}

TEST_F(TimeLimitTest, ALimitInMinutesThatBinaryFractionsMissEndsOnTime) {
  // 2.05 has no exact binary form, so its product with 60 can miss 123 by a hair. The limit must
  // still act as 123 whole ticks: three of them leave 120 and bring the warning, and at 122.5
  // seconds one is left.
  fake.call.state.timeLeft = ReadSwitches("-T2.05").at(0).number;  // 123 seconds
  fake.line->Type("\r", 3.5);
  InputLine(fake.call);
  EXPECT_EQ(1, Warnings());
  fake.line->Type("\r", 119);
  InputLine(fake.call);
  EXPECT_EQ(std::string::npos, fake.line->sent().find("Time is up"));
  EXPECT_EQ(kExitNormal, RunUntilEnd().status);
  EXPECT_NE(std::string::npos, fake.line->sent().find("Time is up"));
  EXPECT_DOUBLE_EQ(1000 + 123 + 2, fake.clock.Monotonic());
}

// The limits of a call and what the caller types (on the line, or the sysop
// at the console) before the call ends.
struct EndCase {
  const char* name;
  double timeLimit;  // seconds; 0 none
  double idleLimit;  // seconds; 0 none
  std::vector<std::pair<std::string, double>> lineKeys;  // keys and when they arrive
  std::vector<std::pair<std::string, double>> consoleKeys;
  // Includes the 2-second pause after the time-up text. An idle limit is noticed at a tick: a key
  // at 2.5 with a limit of 3 runs out at 5.5, is seen at 6 and ends the call at 8, written as 2.5
  // + 3.5 + 2.
  double endsAt;     // seconds after the start
};

const EndCase kEndCases[] = {
    // A caller who answers "no" to a log-off question at time-up would stay
    // without a limit: there is no question, the keys are never read.
    {"time limit, N typed after the pause", 3, 0, {{"N\r", 5.5}}, {}, 3 + 2},
    {"time limit, keys all along", 5, 0, {{"a", 1.5}, {"b", 3.5}, {"\r", 4.5}}, {}, 5 + 2},
    {"idle limit, no key", 0, 3, {}, {}, 3 + 2},
    {"idle limit, each key starts it again", 0, 3, {{"a", 2.5}, {"b", 5}}, {}, 5 + 3 + 2},
    {"idle limit, Enter is a key too", 0, 3, {{"\r", 2.5}, {"\r", 4.5}}, {}, 4.5 + 3.5 + 2},
    {"idle limit, keys at the console count", 0, 3, {}, {{"a", 2.5}}, 2.5 + 3.5 + 2},
    {"idle limit within a longer time limit", 600, 3, {}, {}, 3 + 2},
    {"time limit within a longer idle limit", 3, 60, {}, {}, 3 + 2},
};

// Both limits must end the call in the same way: the time-up text once, the exit screen's form
// feed straight after it, and one log line.
TEST_F(TimeLimitTest, TheEndOfTimeOrOfIdlenessLogsOffWithoutTheQuestion) {
  for (const EndCase& c : kEndCases) {
    SCOPED_TRACE(c.name);
    FakeCall call;
    call.Connect(1);
    StartWatchdog(call.call);
    testing::SetPromptLines(call.call.prompts, {{21, "Time is up"}, {37, "Log off?"}, {38, "YN"}});
    call.call.state.timeLeft = c.timeLimit;
    call.call.state.idleLimit = c.idleLimit;
    for (const auto& [keys, at] : c.lineKeys) call.line->Type(keys, at);
    for (const auto& [keys, at] : c.consoleKeys) call.console->Type(keys, at);
    const std::optional<DoorExit> end = testing::RunDoorStep([&] {
      // An Enter only ends one answer, so reading goes on until a limit ends the call.
      for (int i = 0; i < 100; ++i) InputLine(call.call);
    });
    ASSERT_TRUE(end) << "the call did not end";
    EXPECT_EQ(kExitNormal, end->status);
    EXPECT_DOUBLE_EQ(1000 + c.endsAt, call.clock.Monotonic());
    const std::string& sent = call.line->sent();
    EXPECT_EQ(1, testing::CountOf(sent, "\n\r\aTime is up"));
    EXPECT_NE(std::string::npos, sent.find("Time is up\f")) << "no exit screen after it";
    EXPECT_EQ(std::string::npos, sent.find("Log off?"));
    EXPECT_EQ(std::vector<std::string>{"* OFFLINE *"}, call.LogTexts());
  }
}

// The limit runs out at 3 and its pause would last until 5, but the carrier goes at 3.5. The call
// must end within a quarter of a second of that, and the log must name the carrier loss and not a
// normal log-off.
TEST_F(TimeLimitTest, CarrierLossDuringTheTimeUpPauseEndsTheDoorAtOnce) {
  for (const bool idle : {false, true}) {
    SCOPED_TRACE(idle ? "idle limit" : "time limit");
    FakeCall call;
    call.Connect(1);
    StartWatchdog(call.call);
    (idle ? call.call.state.idleLimit : call.call.state.timeLeft) = 3;
    call.line->DropCarrierAfter(3.5);  // inside the 2-second pause after the time-up text
    const std::optional<DoorExit> end = testing::RunDoorStep([&] {
      for (int i = 0; i < 100; ++i) InputLine(call.call);
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(kExitNormal, end->status);
    EXPECT_EQ(std::vector<std::string>{"-- CARRIER DROPPED --"}, call.LogTexts());
    EXPECT_LE(call.clock.Monotonic(), 1000 + 3.5 + 0.25);
  }
}

// No watchdog is started here, so the end must come from reading the console itself. The two keys
// have no Enter after them, which keeps InputLine waiting until the input closes.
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
