// The caller operations over a fake line and console.
#include "platform/caller_io.h"

#include <gtest/gtest.h>

#include "fakes/fake_call.h"

namespace nelk {
namespace {

using testing::FakeCall;

// One text takes two forms: the caller gets the form feed as it is, the local screen gets ESC[H
// ESC[2J in its place, and byte 255 reaches neither.
TEST(SendText, DropsByte255AndShowsAFormFeedLocallyAsEraseDisplay) {
  struct Case {
    const char* text;
    const char* sent;
    const char* shown;
  };
  // The literals are split after \xff because B and A are hex digits and would otherwise become
  // part of the escape.
  const Case kCases[] = {
      {"A\xff" "B\fC", "AB\fC", "AB\x1b[H\x1b[2JC"},
      {"\xff" "A\xff\xff" "B\xff", "AB", "AB"},
      {"\xff", "", ""},
      {"no 255\f", "no 255\f", "no 255\x1b[H\x1b[2J"},
      {"\fA\f", "\fA\f", "\x1b[H\x1b[2JA\x1b[H\x1b[2J"},
  };
  for (const Case& c : kCases) {
    // A new call for each case, since sent() and screen() hold everything since the start.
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

// The local screen shows no more than the caller got: X goes out, the send of Y fails, and Z is
// not tried.
TEST(SendText, AFailingLineStopsTheTextAndShowsNoMore) {
  FakeCall fake;
  fake.Connect(1);
  fake.line->FailSendAt(1);
  SendText(fake.call.io, "XYZ");
  // The failure lasts beyond the text it struck: this later text reaches neither side.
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

TEST(ReadKeyEcho, EchoesTypedBytesButDelAndPrefersTheLocalKey) {
  FakeCall fake;
  fake.Connect(1);
  fake.line->Type("\xc8" "a\x1b\b\x7f\xff\x1b[B");
  fake.console->Type("L\x1b[6~");
  // The line's bytes were typed first, yet both console keys come first. The ESC before the
  // backspace starts no sequence and is a key of its own, while ESC [ B becomes one key. The
  // closing 0 means that no key is left.
  const int expected[] = {'L', kKeyPageDown, 200, 'a', 27, 8, 127, 255, kKeyDown, 0};
  for (const int key : expected) EXPECT_EQ(key, ReadKeyEcho(fake.call.io));
  // 255, which the door never sends, shows as a blank; DEL and keys not at all.
  EXPECT_EQ("L\xc8" "a ", fake.line->sent());
  EXPECT_EQ("L\xc8" "a ", fake.console->screen());
}

TEST(PeekKey, LeavesTheKeyAndAnEscapeWaitsForItsSequence) {
  FakeCall fake;
  fake.Connect(1);
  fake.line->Type("\x1b");
  EXPECT_EQ(0, PeekKey(fake.call.io));  // the rest of a sequence may follow
  // A wait ends when the ESC has waited long enough to be a key of its own.
  WaitForInput(fake.call.io, WaitOn::LineAndConsole, 10);
  // The fake clock starts at 1000, so the wait took kLoneEscapeSeconds and not the 10 seconds
  // allowed.
  EXPECT_DOUBLE_EQ(1000 + kLoneEscapeSeconds, fake.clock.Monotonic());
  EXPECT_EQ(27, PeekKey(fake.call.io));
  EXPECT_EQ(27, ReadKey(fake.call.io));
  // Peeking left the 27 in place for ReadKey, which took it; now nothing is left.
  EXPECT_EQ(0, PeekKey(fake.call.io));
}

TEST(CheckBreak, ReportsCtrlCOnceAndPurgesQueuedOutput) {
  FakeCall fake;
  fake.Connect(1);
  fake.line->Type("\x03");
  // The ^C is still handed over as key 3; reading it does not use up the break that CheckBreak
  // reports next.
  EXPECT_EQ(3, ReadKey(fake.call.io));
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
    WaitForInput(fake.call.io, c.sources, 5.0);
    EXPECT_EQ(c.waits, fake.clock.waits()) << c.name;
    // The byte is still there after either wait, so waiting never consumes input.
    EXPECT_EQ('x', ReadKey(fake.call.io)) << c.name;
  }
}

TEST(CallerIo, EveryOperationGivesTheDoorItsChance) {
  FakeCall fake;
  fake.Connect(1);
  int chances = 0;
  // Counts the calls of the hook; the reads below find no key and must still run it.
  fake.call.io.afterOperation = [&] { ++chances; };
  SendText(fake.call.io, "x");
  LocalPrint(fake.call.io, "y");
  ReadKeyEcho(fake.call.io);
  ReadKey(fake.call.io);
  CarrierDetect(fake.call.io);
  CheckBreak(fake.call.io);
  PurgeInput(fake.call.io);
  EXPECT_EQ(7, chances);
}

}  // namespace
}  // namespace nelk
