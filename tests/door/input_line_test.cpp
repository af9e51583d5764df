// Reading the caller's answers: echo, backspace, length, break, stop keys.
#include "door/input_line.h"

#include <gtest/gtest.h>

#include "fakes/fake_call.h"

namespace nelk {
namespace {

using testing::FakeCall;

// Each test connects by itself, because the port decides which keys break off and whether the line
// is read.
class InputLineTest : public ::testing::Test {
 protected:
  FakeCall fake;
};

// The two leading blanks are echoed at once and leave only the returned answer. Enter is not
// echoed.
TEST_F(InputLineTest, TrimsLeadingBlanksAndCapitalisesButEchoesAsTyped) {
  fake.Connect(1);
  fake.line->Type("  hello\r", 0.5);
  EXPECT_EQ("HELLO", InputLine(fake.call));
  EXPECT_EQ("  hello", fake.line->sent());
  EXPECT_EQ("  hello", fake.console->screen());
}

// Backspace sends back, blank, back, which wipes the "b" from the screen, so "c" lands in its
// place.
TEST_F(InputLineTest, BackspaceErasesOnBothScreens) {
  fake.Connect(1);
  fake.line->Type("ab\bc\r", 0.1);
  EXPECT_EQ("AC", InputLine(fake.call));
  EXPECT_EQ("ab\b \bc", fake.line->sent());
  EXPECT_EQ("ab\b \bc", fake.console->screen());
}

TEST_F(InputLineTest, ControlBytesAndBackspaceOnEmptyAnswerChangeNothing) {
  fake.Connect(1);
  fake.line->Type("\b\x01\x1bx\x7f\r", 0.1);
  // DEL is no erase key: it is echoed and kept like a printable byte.
  EXPECT_EQ("X\x7f", InputLine(fake.call));
  EXPECT_EQ("x\x7f", fake.line->sent());
}

TEST_F(InputLineTest, HighBytesAreKeptWithoutEcho) {
  fake.Connect(1);
  fake.line->Type("\xc8z\r", 0.1);
  EXPECT_EQ("\xc8Z", InputLine(fake.call));
  EXPECT_EQ("z", fake.line->sent());
}

// No Enter is typed here: 75 bytes are waiting and the 71st makes the call return.
TEST_F(InputLineTest, SeventyFirstByteEndsTheAnswerWithoutEnter) {
  fake.Connect(1);
  fake.line->Type(std::string(75, 'q'), 0.1);
  EXPECT_EQ(std::string(71, 'Q'), InputLine(fake.call));
}

TEST_F(InputLineTest, EnterAloneGivesAnEmptyAnswer) {
  fake.Connect(1);
  fake.line->Type("\r", 0.1);
  EXPECT_EQ("", InputLine(fake.call));
}

TEST_F(InputLineTest, KeysTypedBeforeThePromptAreThrownAway) {
  fake.Connect(1);
  fake.line->Type("old", 0.1);
  fake.console->Type("xyz", 0.1);
  // Without this step the early keys would arrive while the prompt runs and count as part of the
  // answer.
  fake.clock.Advance(0.1);  // both have arrived before the prompt
  fake.line->Type("new\r", 1);
  EXPECT_EQ("NEW", InputLine(fake.call));
}

// The mark replaces the answer, so the "ab" typed before it is lost.
TEST_F(InputLineTest, CtrlCOnTheLineBreaksOff) {
  fake.Connect(1);
  fake.line->Type("ab\x03", 0.2);
  EXPECT_EQ(std::string(kBreakMark), InputLine(fake.call));
}

TEST_F(InputLineTest, CtrlKBreaksOffButNotOnPortsFrom250) {
  fake.Connect(1);
  fake.line->Type("\x0b", 0.1);
  EXPECT_EQ(std::string(kBreakMark), InputLine(fake.call));

  FakeCall high;
  high.Connect(250);
  // From port 250 on, byte 3 is dropped like other control bytes and the answer goes on to Enter.
  // The literal is split because "\x03b" would be read as one hex escape.
  high.line->Type("a\x03" "b\r", 0.1);
  EXPECT_EQ("AB", InputLine(high.call));
}

TEST_F(InputLineTest, LocalModeReadsTheKeyboardAndIgnoresCtrlC) {
  fake.Connect(kLocalPort);
  fake.console->Type("s\x03" "x\r", 2);
  EXPECT_EQ("SX", InputLine(fake.call));
  EXPECT_EQ("sx", fake.console->screen());
}

TEST_F(InputLineTest, LocalKeyWinsOverALineByte) {
  fake.Connect(1);
  fake.line->Type("L", 0.1);
  fake.console->Type("K\r", 0.1);
  fake.clock.Advance(0.1);
  // Purged at the prompt's start: type again once the prompt runs.
  fake.line->Type("l", 0.5);
  // K and L arrive at the same moment, and the keyboard is read first. The line's byte is not lost
  // but comes next, giving "KL", and Enter follows 0.1 later so that it cannot cut the L off.
  fake.console->Type("k", 0.5);
  fake.console->Type("\r", 0.6);
  EXPECT_EQ("KL", InputLine(fake.call));
}

// The fake clock counts waits. A loop that polled through these 60 seconds would need far more
// than four.
TEST_F(InputLineTest, WaitsBlockUntilTheNextKeyInsteadOfSpinning) {
  fake.Connect(kLocalPort);
  fake.console->Type("a", 30);
  fake.console->Type("\r", 60);
  EXPECT_EQ("A", InputLine(fake.call));
  EXPECT_LE(fake.clock.waits(), 4);
}

// Each call uses up one byte: "x" is no stop key, ESC and byte 24 are, and the fourth call finds
// nothing waiting.
TEST_F(InputLineTest, CheckAbortKeyTakesOneKey) {
  fake.Connect(1);
  fake.line->Type("x\x1b\x18");
  EXPECT_FALSE(CheckAbortKey(fake.call));
  EXPECT_TRUE(CheckAbortKey(fake.call));
  EXPECT_TRUE(CheckAbortKey(fake.call));
  EXPECT_FALSE(CheckAbortKey(fake.call));
  EXPECT_EQ("", fake.line->sent());  // no echo
}

}  // namespace
}  // namespace nelk
