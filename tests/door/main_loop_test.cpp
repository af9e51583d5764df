// The main loop: dispatch on the command keys, the mode and length commands, log-off.
#include "door/main_loop.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "door/logoff.h"
#include "door/menu_file.h"
#include "door/prompt_table.h"
#include "door/screen_length.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "platform/host_error.h"

namespace nelk {
namespace {

using testing::FakeCall;
using testing::PromptLines;
using testing::RunDoorStep;
using testing::TextFile;

// A call after start-up: set A in ANSI mode with a small menu and prompt lines.
class MainLoopTest : public ::testing::Test {
 protected:
  // The files have to be written before the two loads at the end, which read the keys and prompts
  // from them. The mode and the set letter have to agree with the arguments of those loads, as the
  // passes work from the state.
  void SetUp() override {
    fake.Connect(1);
    // The first line gives the command keys, one per slot from 1 on and held in upper case: s is
    // slot 1, r 4, g 5, h 6, a 7 and the digit 1 slot 9. The last line is the prompt, which can be
    // sent without the menu.
    fake.dir.Write("MENU_A.ANS", TextFile({"skorghaf1", "\x1b[1mMENU", "Command?"}));
    fake.dir.Write("MENU_A.ASC", TextFile({"SKO", "MENU", "Command?"}));
    fake.dir.Write("LINES_A.FIL",
                   TextFile(PromptLines({{36, "Lines?"}, {37, "\x1b[1mLog off?"}, {38, "YN"}})));
    fake.dir.Write("EXIT.ANS", TextFile({"\x1b[1mBye", "Come back"}));
    CallState& state = fake.call.state;
    state.displayMode = "ANS";
    state.promptStart = "\r\x1b[K";
    state.setLetter = "A";
    LoadCommandKeys(fake.call, "A", "ANS");
    LoadPromptTable(fake.call, "A", "ANS");
  }

  // Give one answer for each question in the order they come up. A command that asks something
  // itself takes the next answer within the same pass, as "1" and then "30" do for the screen
  // length.
  void Answer(const std::vector<std::string>& answers) { fake.line->TypeAnswers(answers); }

  FakeCall fake;
};

TEST(CommandSlot, FirstCharacterAgainstTheSlotsInOrder) {
  CommandKeys keys{};
  const std::string line = "SLOLGHA";  // L twice: slot 2 wins
  // Slot 0 stays unused, because CommandSlot returns 0 for an answer that matches no key.
  for (size_t i = 0; i < line.size(); ++i) keys[i + 1] = line[i];
  EXPECT_EQ(1, CommandSlot(keys, "S"));
  EXPECT_EQ(1, CommandSlot(keys, "SEARCH"));
  EXPECT_EQ(2, CommandSlot(keys, "L"));
  EXPECT_EQ(0, CommandSlot(keys, "Z"));
  // The slots after the seventh still hold the zero bytes of keys{}; an empty answer must not
  // match one of them.
  EXPECT_EQ(0, CommandSlot(keys, ""));
  EXPECT_EQ(0, CommandSlot(keys, "\xff"));
}

TEST_F(MainLoopTest, UnknownKeyRedrawsOnlyThePromptInAnsiMode) {
  Answer({"z", "", "zz"});
  MainLoopPass(fake.call);  // full menu, answer z
  EXPECT_FALSE(fake.call.state.showMenu);
  MainLoopPass(fake.call);  // prompt alone, empty answer
  EXPECT_TRUE(fake.call.state.showMenu);
  MainLoopPass(fake.call);  // full menu again
  // Three passes in a row: menu, prompt and the echoed z; the prompt alone, which promptStart puts
  // over the old line by returning to its start and clearing it; then the menu again, because the
  // empty answer set showMenu.
  EXPECT_EQ("\f\x1b[1mMENU\n\r\r\x1b[KCommand? z\r\x1b[KCommand? \f\x1b[1mMENU\n\r\r\x1b[KCommand? zz",
            fake.line->sent());
}

TEST_F(MainLoopTest, UnknownKeyRedrawsTheWholeMenuInAsciiMode) {
  // Just the state changes here. The loaded keys are still those of the ANSI menu, which have no Z
  // either.
  fake.call.state.displayMode = "ASC";
  fake.call.state.promptStart = "\n\r";
  Answer({"z"});
  MainLoopPass(fake.call);
  EXPECT_TRUE(fake.call.state.showMenu);
}

TEST_F(MainLoopTest, ModeCommandStripsThePromptsAndTakesTheAsciiKeys) {
  Answer({"a"});  // slot 7 of the ANSI key line
  MainLoopPass(fake.call);
  // Leaving ANSI mode resets the caller's colours, once and with nothing else.
  EXPECT_EQ("\f\x1b[1mMENU\n\r\r\x1b[KCommand? a\x1b[0m", fake.line->sent());
  EXPECT_EQ("ASC", fake.call.state.displayMode);
  EXPECT_EQ("\n\r", fake.call.state.promptStart);
  EXPECT_EQ("Log off?", fake.call.prompts[37]);
  for (size_t n = 1; n <= 4; ++n) EXPECT_EQ("", fake.call.colours[n]);
  // The shorter ASCII key line leaves slots 4 to 9 with the ANSI keys.
  EXPECT_EQ('S', fake.call.commandKeys[1]);
  EXPECT_EQ('R', fake.call.commandKeys[4]);
  EXPECT_EQ('A', fake.call.commandKeys[7]);
  EXPECT_TRUE(fake.call.state.showMenu);

  fake.line->ClearSent();
  // The ASCII key line SKO has no A. The answer still reaches the mode command because slot 7 kept
  // its key from the ANSI load; clearing the leftover slots would leave the caller no way back.
  Answer({"a"});
  MainLoopPass(fake.call);
  EXPECT_EQ("ANS", fake.call.state.displayMode);
  EXPECT_EQ("\x1b[1mLog off?", fake.call.prompts[37]);
  EXPECT_EQ("\x1b[0;m", fake.call.colours[1]);
  const std::vector<std::string> expected = {"Mode: ASCII", "Mode: ANSI"};
  EXPECT_EQ(expected, fake.LogTexts());
  // The menu and prompt still come in ASCII, as the mode changes after the answer is read. The
  // first \n\r ends the menu line, the second is promptStart.
  EXPECT_EQ("\fMENU\n\r\n\rCommand? a", fake.line->sent());
}

TEST_F(MainLoopTest, ScreenLengthTakesTenToNinetyNine) {
  const struct {
    std::vector<std::string> answers;
    int length;
    int questions;
  } kCases[] = {
      {{"5", "100", "25"}, 25, 3},
      {{"0"}, 24, 1},
      {{""}, 24, 1},
      {{"9.5", "-5", "12"}, 12, 3},  // three bytes are not taken; -5 is below 10
      {{"X"}, 24, 1},
      {{"10"}, 10, 1},
  };
  // A new call for each case keeps a length set by one from showing up in the next. An answer
  // worth zero, such as "0", "" or "X", ends the question with the length at 24, while 5 or -5 is
  // out of range and brings the question again.
  for (const auto& c : kCases) {
    FakeCall local;
    local.Connect(1);
    local.call.prompts[36] = "Lines?";
    local.line->TypeAnswers(c.answers);
    SetScreenLength(local.call);
    EXPECT_EQ(c.length, local.call.state.screenLength) << c.answers.front();
    EXPECT_EQ(c.questions, testing::CountOf(local.line->sent(), "Lines? ")) << c.answers.front();
  }
}

TEST_F(MainLoopTest, ScreenLengthCommandRedrawsOnlyThePromptInAnsiMode) {
  Answer({"1", "30"});
  MainLoopPass(fake.call);
  EXPECT_EQ(30, fake.call.state.screenLength);
  EXPECT_FALSE(fake.call.state.showMenu);
}

TEST_F(MainLoopTest, LogoffKeysAnswersAndTheExitScreen) {
  const struct {
    std::vector<std::string> answers;
    bool loggedOff;
    int questions;
  } kCases[] = {
      {{"y"}, true, 1},
      {{""}, true, 1},
      {{"n"}, false, 1},
      {{"yes", "x", "\x03", "N"}, false, 4},
  };
  for (const auto& c : kCases) {
    FakeCall local;
    local.Connect(1);
    local.call.state.promptStart = "\r\x1b[K";
    local.call.prompts[37] = "Log off?";
    local.call.prompts[38] = "YN";
    local.dir.Write("EXIT.ANS", TextFile({"Bye", ""}));
    local.line->TypeAnswers(c.answers);
    // Logging off ends the door from inside Logoff, so there is an end to look at just in that
    // case; after a no, Logoff returns and end is empty. "yes" does not count as y, or the last
    // case would log off.
    const auto end = RunDoorStep([&] { Logoff(local.call, "ANS"); });
    EXPECT_EQ(c.loggedOff, end.has_value()) << c.answers.front();
    const std::string& sent = local.line->sent();
    if (c.loggedOff) {
      EXPECT_EQ(kExitNormal, end->status);
      // Seven is the length of "Bye\n\r\n\r", the file's two lines with their line ends, so
      // nothing may follow the exit screen.
      EXPECT_EQ(sent.size() - 7, sent.find("Bye\n\r\n\r"));
      EXPECT_EQ(std::vector<std::string>{"* OFFLINE *"}, local.LogTexts());
    } else {
      // The search runs from the back because the question itself also starts with these four
      // bytes.
      EXPECT_EQ(sent.size() - 4, sent.rfind("\r\x1b[K"));  // the question line is cleared
      EXPECT_TRUE(local.LogTexts().empty());
    }
  }
}

TEST_F(MainLoopTest, StayingInTheLogoffQuestionRedrawsOnlyThePrompt) {
  Answer({"g", "n"});
  MainLoopPass(fake.call);
  EXPECT_FALSE(fake.call.state.showMenu);
}

TEST_F(MainLoopTest, ExitScreenFallsBackToAsciiThenToTheLoggedOffLine) {
  fake.dir.Write("EXIT.ASC", TextFile({"plain bye"}));
  ASSERT_EQ(0, std::remove((fake.dir.path() + "/EXIT.ANS").c_str()));
  Answer({"y"});
  ASSERT_TRUE(RunDoorStep([&] { Logoff(fake.call, "ANS"); }));
  EXPECT_NE(std::string::npos, fake.line->sent().find("plain bye\n\r"));

  // This call has neither exit file, so the built-in line must come last. The bare \r is an empty
  // answer, which logs off as y does.
  FakeCall bare;
  bare.Connect(1);
  bare.call.prompts[38] = "YN";
  bare.line->Type("\r", 0.2);
  ASSERT_TRUE(RunDoorStep([&] { Logoff(bare.call, "ANS"); }));
  const std::string loggedOff =
      "\f" + std::string(12, '\n') + std::string(18, ' ') + "YOU HAVE NOW LOGGED OFF NELK v5.0\n\r";
  EXPECT_EQ(bare.line->sent().size() - loggedOff.size(), bare.line->sent().find(loggedOff));
  EXPECT_EQ(std::vector<std::string>{"* OFFLINE *"}, bare.LogTexts());
}

TEST_F(MainLoopTest, EmptyExitFileSendsNothingAndLogsOff) {
  // An empty file still counts as found, so the logged-off line does not take its place.
  fake.dir.Write("EXIT.ANS", "");
  Answer({"y"});
  ASSERT_TRUE(RunDoorStep([&] { Logoff(fake.call, "ANS"); }));
  EXPECT_EQ("\r\x1b[K\x1b[1mLog off? y", fake.line->sent());
}

TEST_F(MainLoopTest, AnErrorNoCommandHandlesIsLoggedAndTheLoopGoesOn) {
  // A keyboard that fails is such an error; the loop logs it and shows the menu again.
  class FailingConsole final : public NullConsole {
   public:
    int ReadKey() override {
      // The first look throws and takes fail_ from 1 to 0; later looks return -1, no key, so the
      // loop can go on to the log-off.
      if (fail_-- > 0) throw HostError(error_number::kDeviceIoError, "keyboard: I/O error");
      return -1;
    }
    int fail_ = 1;
  };
  FailingConsole console;
  fake.call.io.console = &console;
  Answer({"y"});
  fake.line->Type("g\r", 0.3);
  fake.line->Type("y\r", 0.6);
  const auto end = RunDoorStep([&] { MainLoop(fake.call); });
  ASSERT_TRUE(end);
  const std::vector<std::string> expected = {"ERROR:  CODE= 57", "* OFFLINE *"};
  EXPECT_EQ(expected, fake.LogTexts());
}

TEST_F(MainLoopTest, AnErrorIsLoggedWithItsNumberAndShownLocallyWithItsReason) {
  fake.dir.Write("HELP_A.TXT", "only the keyword line\r\n");
  Answer({"h", "g", "y"});
  const auto end = RunDoorStep([&] { MainLoop(fake.call); });
  ASSERT_TRUE(end);
  const std::vector<std::string> expected = {"ERROR:  CODE= 62", "* OFFLINE *"};
  EXPECT_EQ(expected, fake.LogTexts());
  EXPECT_NE(std::string::npos,
            fake.console->screen().find("HELP_A.TXT: line 2 lies past the end of the file\r\n"));
}

TEST_F(MainLoopTest, AnErrorAtEveryPassWithoutInputEndsTheDoor) {
  // A keyboard that fails at every look fails each pass before an answer.
  class BrokenConsole final : public NullConsole {
   public:
    int ReadKey() override { throw HostError(error_number::kDeviceIoError, "keyboard: I/O error"); }
  };
  BrokenConsole console;
  fake.call.io.console = &console;
  const auto end = RunDoorStep([&] { MainLoop(fake.call); });
  ASSERT_TRUE(end);
  EXPECT_EQ(kExitFatal, end->status);
  // A first failing pass is logged and the loop tries again; the second without input between them
  // ends the door with kExitFatal. Without that limit a dead keyboard would keep the loop running
  // and the log growing.
  const std::vector<std::string> expected = {
      "ERROR:  CODE= 57", "ERROR:  CODE= 57",
      "Program aborted: an error at every pass without input"};
  EXPECT_EQ(expected, fake.LogTexts());
}

}  // namespace
}  // namespace nelk
