// The caller operations over a fake line and console.
#include "platform/caller_io.h"

#include <gtest/gtest.h>

#include "fakes/fake_call.h"

namespace nelk {
namespace {

using testing::FakeCall;

// Drives the caller operations through a FakeCall, whose line and console record what is sent and
// shown and hand out typed keys. A test connects first, with port 1 for a remote caller or
// kLocalPort for local mode, then calls the operations on call.io and looks at the records.
TEST(SendText, DropsByte255AndShowsAFormFeedLocallyAsEraseDisplay) {
  struct Case {
    const char* text;
    const char* sent;
    const char* shown;
  };
  // Byte 255 reaches neither side; a form feed stays one byte on the line. The literals are split
  // after \xff because the hex escape would otherwise take a following B as a third digit.
  const Case kCases[] = {
      {"A\xff" "B\fC", "AB\fC", "AB\x1b[H\x1b[2JC"},
      {"\xff" "A\xff\xff" "B\xff", "AB", "AB"},
      {"\xff", "", ""},
      {"no 255\f", "no 255\f", "no 255\x1b[H\x1b[2J"},
      {"\fA\f", "\fA\f", "\x1b[H\x1b[2JA\x1b[H\x1b[2J"},
  };
  for (const Case& c : kCases) {
    FakeCall fake;
    fake.Connect(1);
    SendText(fake.call.io, c.text);
    EXPECT_EQ(c.sent, fake.line->sent()) << c.text;
    EXPECT_EQ(c.shown, fake.console->screen()) << c.text;
  }
}

TEST(SendText, LocalModeShowsOnTheLocalScreenOnly) {
  FakeCall fake;
  fake.Connect(kLocalPort);
  SendText(fake.call.io, "A\xff" "B");
  EXPECT_EQ("AB", fake.console->screen());
  EXPECT_EQ("", fake.line->sent());
}

TEST(SendText, AFailingLineStopsTheTextAndShowsNoMore) {
  FakeCall fake;
  fake.Connect(1);
  // The count starts at 0: X is send 0 and goes out, Y is send 1 and fails. The second SendText
  // adds nothing either, so the failure outlasts the call in which it happened.
  fake.line->FailSendAt(1);
  SendText(fake.call.io, "XYZ");
  SendText(fake.call.io, "more");
  EXPECT_EQ("X", fake.line->sent());
  EXPECT_EQ("X", fake.console->screen());
}

TEST(LocalPrint, EndsWithCrLfOrWithCrAfterABell) {
  FakeCall fake;
  fake.Connect(1);
  LocalPrint(fake.call.io, "x\fy");
  LocalPrint(fake.call.io, "ring\a");
  EXPECT_EQ("x\x1b[H\x1b[2Jy\r\nring\a\r", fake.console->screen());
  EXPECT_EQ("", fake.line->sent());
}

TEST(ReadKeyEcho, EchoesPrintableKeysOnlyAndPrefersTheLocalKey) {
  FakeCall fake;
  fake.Connect(1);
  fake.line->Type("\xc8" "a\x1b\b");
  fake.console->Type("L");
  // L is read first although the line's keys were typed before it. Of the line's keys only a is
  // echoed: 200, ESC and backspace are returned but sent nowhere. The final 0 means that no key is
  // waiting.
  EXPECT_EQ('L', ReadKeyEcho(fake.call.io));
  EXPECT_EQ(200, ReadKeyEcho(fake.call.io));
  EXPECT_EQ('a', ReadKeyEcho(fake.call.io));
  EXPECT_EQ(27, ReadKeyEcho(fake.call.io));
  EXPECT_EQ(8, ReadKeyEcho(fake.call.io));
  EXPECT_EQ(0, ReadKeyEcho(fake.call.io));
  EXPECT_EQ("La", fake.line->sent());
  EXPECT_EQ("La", fake.console->screen());
}

TEST(CheckBreak, ReportsCtrlCOnceAndPurgesQueuedOutput) {
  FakeCall fake;
  fake.Connect(1);
  fake.line->Type("\x03");
  EXPECT_EQ(3, ReadKey(fake.call.io));
  // ReadKey has already handed out byte 3, yet the break is still reported; reporting it clears
  // it.
  EXPECT_EQ(1, CheckBreak(fake.call.io));
  EXPECT_EQ(0, CheckBreak(fake.call.io));
}

TEST(WaitForInput, DoesNotWaitForAByteTheLineHasAlreadyReceived) {
  struct Case {
    const char* name;
    WaitOn sources;
    int waits;
  };
  const Case kCases[] = {
      {"line and console: the byte is there", WaitOn::LineAndConsole, 0},
      {"console only: a line byte does not end the wait", WaitOn::ConsoleOnly, 1},
  };
  for (const Case& c : kCases) {
    FakeCall fake;
    fake.Connect(1);
    fake.line->Type("x");
    EXPECT_EQ(0, CheckBreak(fake.call.io)) << c.name;  // the byte is taken in, not read
    // A wait that asked only the line for new bytes would miss the x taken in just before and wait
    // for nothing.
    WaitForInput(fake.call.io, c.sources, 5.0);
    EXPECT_EQ(c.waits, fake.clock.waits()) << c.name;
    EXPECT_EQ('x', ReadKey(fake.call.io)) << c.name;
  }
}

TEST(CallerIo, EveryOperationGivesTheDoorItsChance) {
  FakeCall fake;
  fake.Connect(1);
  int chances = 0;
  fake.call.io.afterOperation = [&] { ++chances; };
  SendText(fake.call.io, "x");
  LocalPrint(fake.call.io, "y");
  ReadKeyEcho(fake.call.io);
  ReadKey(fake.call.io);
  CarrierDetect(fake.call.io);
  CheckBreak(fake.call.io);
  PurgeInput(fake.call.io);
  // ReadKeyEcho counts once although it both reads and echoes, and the reads count even though no
  // key was typed.
  EXPECT_EQ(7, chances);
}

}  // namespace
}  // namespace nelk
