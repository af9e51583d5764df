// Reading the caller's answers: echo, backspace, length, break, stop keys.
#include "door/input_line.h"

#include <gtest/gtest.h>

#include "fakes/fake_call.h"

namespace nelk {
namespace {

using testing::FakeCall;

// Types keys into a fake line, the caller's side, and a fake console, the local keyboard, then
// compares the answer from InputLine with the echo. The second argument of Type is a delay in
// seconds on the fake clock, counted from the call, so that keys arrive after the prompt has
// begun. Keys that are there earlier are thrown away unless keepTypedAhead is set. CheckAbortKey
// and TakeStopKey look at waiting keys without a prompt; the first uses up the key it looks at,
// the second only a stop key.
class InputLineTest : public ::testing::Test {
 protected:
  FakeCall fake;
};

TEST_F(InputLineTest, TrimsLeadingBlanksAndCapitalisesButEchoesAsTyped) {
  fake.Connect(1);
  fake.line->Type("  hello\r", 0.5);
  EXPECT_EQ("HELLO", InputLine(fake.call));
  EXPECT_EQ("  hello", fake.line->sent());
  EXPECT_EQ("  hello", fake.console->screen());
}

TEST_F(InputLineTest, BackspaceAsBsOrDelErasesOnBothScreens) {
  for (const char* const erase : {"\b", "\x7f"}) {
    FakeCall call;
    call.Connect(1);
    call.line->Type(std::string("ab") + erase + "c\r", 0.1);
    EXPECT_EQ("AC", InputLine(call.call));
    // An erase is echoed as backspace, blank, backspace, which wipes the b and leaves the cursor
    // where the c then goes.
    EXPECT_EQ("ab\b \bc", call.line->sent());
    EXPECT_EQ("ab\b \bc", call.console->screen());
  }
}

TEST_F(InputLineTest, ControlBytesAndEraseOnEmptyAnswerChangeNothing) {
  fake.Connect(1);
  // The two erases come while the answer is empty and must send nothing, or they would eat into
  // the prompt on the screen. The ESC before the x begins no key sequence, so it alone is dropped.
  fake.line->Type("\b\x7f\x01\x1bx\r", 0.1);
  EXPECT_EQ("X", InputLine(fake.call));
  EXPECT_EQ("x", fake.line->sent());
}

TEST_F(InputLineTest, CodePageBytesAreEchoedAndKeptAsTyped) {
  fake.Connect(1);
  // m, a-umlaut, r, a-umlaut erased, e-acute: echoed as typed, one column each.
  fake.line->Type("m\x84r\x84\x7f\x82\xc8\r", 0.1);
  // Only a to z are capitalised here: \x84 comes back unchanged, unlike in the keywords of the
  // index, where it is folded to \x8e.
  EXPECT_EQ("M\x84R\x82\xc8", InputLine(fake.call));
  EXPECT_EQ("m\x84r\x84\b \b\x82\xc8", fake.line->sent());
  // Seven bytes are typed before Enter; the DEL takes the second \x84 with it, which leaves five
  // bytes of one column each.
  EXPECT_EQ(5U, fake.call.answerColumns);
}

TEST_F(InputLineTest, CursorAndPageKeysAreNeverEchoedNorKept) {
  fake.Connect(1);
  // Each sequence must be swallowed whole. If only its ESC were dropped, the rest, such as [B,
  // would land in the answer.
  fake.line->Type("\x1b[Ba\x1bOA\x1b[6~\x1b[V\x1b[3~b\r", 0.1);
  EXPECT_EQ("AB", InputLine(fake.call));
  EXPECT_EQ("ab", fake.line->sent());
}

TEST_F(InputLineTest, PageKeysAnswerWhereAskedOnAnEmptyAnswer) {
  const struct {
    const char* typed;
    std::string_view answer;
  } cases[] = {
      {"\x1b[B", kNextPageMark},     {"\x1b[6~", kNextPageMark},   {"\x1b[U", kNextPageMark},
      {"\x1b[A", kPreviousPageMark}, {"\x1b[5~", kPreviousPageMark}, {"\x1bOA", kPreviousPageMark},
      {"x\x1b[B\r", "X"},           {"\x1b[C\r", ""},
  };
  // The first six cases have no Enter, so the page key itself must end the answer. After an x the
  // same key is swallowed and Enter gives X; \x1b[C is no page key and leaves the answer empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + 1);
    FakeCall call;
    call.Connect(1);
    call.line->Type(c.typed, 0.1);
    EXPECT_EQ(c.answer, InputLine(call.call, PageKeys::kAnswered));
  }
}

TEST_F(InputLineTest, ASequenceSplitBetweenReadsIsStillOneKey) {
  fake.Connect(1);
  // An ESC has to be held back for a while, as the rest of its key may still be under way. A gap
  // of 0.1 seconds joins the parts here; in the next test 0.9 seconds does not.
  fake.line->Type("\x1b", 0.1);
  fake.line->Type("[B", 0.2);  // a tenth of a second later
  EXPECT_EQ(kNextPageMark, InputLine(fake.call, PageKeys::kAnswered));
  EXPECT_EQ("", fake.line->sent());
}

TEST_F(InputLineTest, LoneEscapeIsNoPartOfTheAnswer) {
  fake.Connect(1);
  fake.line->Type("\x1b", 0.1);
  fake.line->Type("[x\r", 1.0);  // long after: the ESC was a key of its own
  EXPECT_EQ("[X", InputLine(fake.call));
  EXPECT_EQ("[x", fake.line->sent());
}

TEST_F(InputLineTest, EraseAnswerBlanksTheEchoOfTheLastAnswer) {
  fake.Connect(1);
  fake.line->Type("  no\r", 0.1);
  EXPECT_EQ("NO", InputLine(fake.call));
  fake.line->ClearSent();
  EraseAnswer(fake.call);
  // Four columns are wiped for the two letters of NO, because the two leading blanks were echoed
  // too: four back, four blanks over them, four back again.
  EXPECT_EQ("\b\b\b\b    \b\b\b\b", fake.line->sent());
  fake.line->ClearSent();
  EraseAnswer(fake.call);  // once only
  EXPECT_EQ("", fake.line->sent());
}

TEST_F(InputLineTest, SeventyFirstByteEndsTheAnswerWithoutEnter) {
  fake.Connect(1);
  // No Enter is typed, so InputLine returns only because the 71st byte ends the answer; the last
  // four q are not in it.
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
  fake.clock.Advance(0.1);  // both have arrived before the prompt
  fake.line->Type("new\r", 1);
  EXPECT_EQ("NEW", InputLine(fake.call));
}

TEST_F(InputLineTest, CtrlCOnTheLineBreaksOff) {
  fake.Connect(1);
  fake.line->Type("ab\x03", 0.2);
  // The mark comes back alone; the ab typed before the break is lost.
  EXPECT_EQ(std::string(kBreakMark), InputLine(fake.call));
}

TEST_F(InputLineTest, CtrlKBreaksOffButNotOnPortsFrom250) {
  fake.Connect(1);
  fake.line->Type("\x0b", 0.1);
  EXPECT_EQ(std::string(kBreakMark), InputLine(fake.call));

  FakeCall high;
  high.Connect(250);
  // On port 250 Ctrl-C is dropped like other control bytes, and the answer goes on to its Enter.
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
  // Both keys fall due at the same moment and the l was queued first, yet the k is read first.
  fake.console->Type("k", 0.5);
  fake.console->Type("\r", 0.6);
  EXPECT_EQ("KL", InputLine(fake.call));
}

TEST_F(InputLineTest, WaitsBlockUntilTheNextKeyInsteadOfSpinning) {
  fake.Connect(kLocalPort);
  fake.console->Type("a", 30);
  fake.console->Type("\r", 60);
  EXPECT_EQ("A", InputLine(fake.call));
  // Two keys, 30 and 60 seconds away, may cost four waits at most. A loop that polled in short
  // steps would need far more.
  EXPECT_LE(fake.clock.waits(), 4);
}

TEST_F(InputLineTest, CheckAbortKeyTakesOneKey) {
  fake.Connect(1);
  // One key goes with each call: x is no abort key, ESC and Ctrl-X are, and the fourth call finds
  // nothing left.
  fake.line->Type("x\x1b\x18");
  EXPECT_FALSE(CheckAbortKey(fake.call));
  EXPECT_TRUE(CheckAbortKey(fake.call));
  EXPECT_TRUE(CheckAbortKey(fake.call));
  EXPECT_FALSE(CheckAbortKey(fake.call));
  EXPECT_EQ("", fake.line->sent());  // no echo
}

TEST_F(InputLineTest, NulKeysHideNoKeyQueuedBehindThem) {
  // Ctrl-@ three times, then the answer, all read in at once: a NUL taken
  // for "no key" would make the door wait with the rest already read.
  fake.Connect(kLocalPort);
  // The length is given because a string built from the bare literal would stop at its first NUL
  // and be empty.
  fake.console->Type(std::string("\0\0\0k\r", 5), 0.1);
  EXPECT_EQ("K", InputLine(fake.call));
  FakeCall line;
  line.Connect(1);
  line.line->Type(std::string("\0\0x\0\r", 5), 0.1);
  EXPECT_EQ("X", InputLine(line.call));
}

TEST_F(InputLineTest, TakeStopKeyLeavesOtherKeysForTheAnswer) {
  fake.Connect(1);
  fake.line->Type("x\r");
  EXPECT_FALSE(TakeStopKey(fake.call));
  EXPECT_FALSE(TakeStopKey(fake.call));
  fake.call.keepTypedAhead = true;  // as after a pause a key ended
  EXPECT_EQ("X", InputLine(fake.call));
  // Ctrl-X is taken by the first call, so the second sees the y, which is no stop key.
  fake.line->Type("\x18y");
  fake.clock.Advance(0);
  EXPECT_TRUE(TakeStopKey(fake.call));
  EXPECT_FALSE(TakeStopKey(fake.call));
}

}  // namespace
}  // namespace nelk
