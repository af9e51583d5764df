// The loading screen, the caller file and the logo's set choice.
#include "door/welcome_screens.h"

#include <gtest/gtest.h>

#include "fakes/door_run.h"
#include "fakes/fake_call.h"

namespace nelk {
namespace {

using testing::FakeCall;
using testing::TextFile;

// Checks the first steps of a call: the loading screen, the caller's name and display mode, and
// the choice of a set by the logo's question. Each case fills a FakeCall with the state that the
// switches would leave, writes its files into the call's directory, runs one step and compares the
// state, the bytes sent and the log. The logo step depends on the display mode, which its tests
// set themselves as they do not run ReadCallerFile first.
TEST(ShowLoading, ClearsAndNamesTheProgram) {
  FakeCall fake;
  fake.Connect(1);
  ShowLoading(fake.call);
  const std::string& sent = fake.line->sent();
  EXPECT_EQ(0u, sent.find("\fLOADING NELK v5.0\n\r"));
  // find gives the first match, so this also proves that the closing blank line occurs nowhere
  // earlier.
  EXPECT_EQ(sent.size() - 3, sent.find("\n\n\r"));
  EXPECT_EQ(4, std::count(sent.begin(), sent.end(), '\n'));
}

// For both files nullptr means that the file is not there, while "" writes an empty one; the two
// give different results.
struct CallerCase {
  const char* what;
  int port;
  const char* name;  // -N
  const char* mode;  // a mode switch
  const char* ansFile;  // nullptr: no BBS.ANS
  const char* ascFile;
  const char* userName;
  const char* displayMode;
};

// BBS.ANS wins over BBS.ASC even when it is empty, but then the name is empty and the mode ASC.
// The name ends at the first comma unless quotes enclose it. A mode switch without a name, or a
// local call, gives "LOCAL " with its trailing blank whatever the file holds; a name switch alone
// still takes the mode from the file.
TEST(ReadCallerFile, NameAndModeComeFromTheSwitchesOrTheCallerFile) {
  const CallerCase kCases[] = {
      {"ans file", 1, "", "", "Anna Berg, Springfield\r\n", nullptr, "Anna Berg", "ANS"},
      {"quoted", 1, "", "", "  \"Berg, Anna\" x\r\n", nullptr, "Berg, Anna", "ANS"},
      {"asc only", 1, "", "", nullptr, "Otto\r\n", "Otto", "ASC"},
      {"both", 1, "", "", "Ans\r\n", "Asc\r\n", "Ans", "ANS"},
      {"neither", 1, "", "", nullptr, nullptr, "", "ASC"},
      {"empty ans", 1, "", "", "", "Asc\r\n", "", "ASC"},
      {"mode switch", 1, "", "ASC", "Anna\r\n", nullptr, "LOCAL ", "ASC"},
      {"name switch", 1, "JOHN", "", "Anna\r\n", nullptr, "JOHN", "ANS"},
      {"local", kLocalPort, "", "", "Anna\r\n", nullptr, "LOCAL ", "ANS"},
  };
  for (const CallerCase& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeCall fake;
    fake.Connect(c.port);
    fake.call.state.userName = c.name;
    fake.call.state.displayMode = c.mode;
    // A mode given as ASC comes with its prompt start already set, and the step must leave it so.
    if (std::string(c.mode) == "ASC") fake.call.state.promptStart = "\n\r";
    // Small letters here, capitals for BBS.ASC below: the files must be found either way.
    if (c.ansFile) fake.dir.Write("bbs.ans", c.ansFile);
    if (c.ascFile) fake.dir.Write("BBS.ASC", c.ascFile);
    ReadCallerFile(fake.call);
    EXPECT_EQ(c.userName, fake.call.state.userName);
    EXPECT_EQ(c.displayMode, fake.call.state.displayMode);
    // An ANSI prompt goes back to the start of its row and clears it; an ASCII prompt starts a new
    // row.
    EXPECT_EQ(std::string(c.displayMode) == "ASC" ? "\n\r" : "\r\x1b[K",
              fake.call.state.promptStart);
    EXPECT_EQ(std::vector<std::string>{"Online: " + std::string(c.userName)}, fake.LogTexts());
  }
}

struct LogoCase {
  const char* what;
  const char* mode;
  const char* ansLogo;
  const char* ascLogo;
  // One entry for each answer; "" is Enter alone.
  std::vector<std::string> replies;
  const char* setLetter;
  int questions;  // times the question was sent
};

// The logo's first line lists the keys, and the place of the key in it gives the letter: 2 is
// second in "123", hence B. "23" is not a single key, so the question comes again, and Enter alone
// takes A. An ANSI caller falls back to LOGO.ASC, but an ASCII caller is never shown LOGO.ANS.
TEST(ShowLogo, TheRepliesChooseTheSet) {
  const std::string logo = TextFile({"123", "Logo line", "Which set?"});
  const LogoCase kCases[] = {
      {"key 2", "ANS", logo.c_str(), nullptr, {"2"}, "B", 1},
      {"key 3", "ANS", logo.c_str(), nullptr, {"3"}, "C", 1},
      {"two keys then enter", "ANS", logo.c_str(), nullptr, {"23", ""}, "A", 2},
      {"ansi caller, ascii logo", "ANS", nullptr, logo.c_str(), {"2"}, "B", 1},
      {"ascii caller, ansi logo only", "ASC", logo.c_str(), nullptr, {}, "A", 0},
      {"no logo", "ANS", nullptr, nullptr, {}, "A", 0},
  };
  for (const LogoCase& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeCall fake;
    fake.Connect(1);
    fake.call.state.displayMode = c.mode;
    fake.call.state.promptStart = "\r\x1b[K";
    if (c.ansLogo) fake.dir.Write("LOGO.ANS", c.ansLogo);
    if (c.ascLogo) fake.dir.Write("LOGO.ASC", c.ascLogo);
    fake.line->TypeAnswers(c.replies, 0.5);
    ShowLogo(fake.call);
    EXPECT_EQ(c.setLetter, fake.call.state.setLetter);
    const std::string& sent = fake.line->sent();
    EXPECT_EQ(c.questions, testing::CountOf(sent, "Which set? "));
    if (c.questions > 0) {
      // The sent bytes start with the second line of the file: the key line is not shown to the
      // caller.
      EXPECT_EQ(0u, sent.find("Logo line\n\r\r\x1b[KWhich set? "));
    }
    const std::string mode = std::string(c.mode) == "ANS" ? "ANSI" : "ASCII";
    // The mode logged is the caller's, not that of the logo file used.
    EXPECT_EQ(std::vector<std::string>{"MODE: " + mode + " / " + c.setLetter}, fake.LogTexts());
  }
}

TEST(ShowLogo, KeyLineOfOneCharacterAcceptsItAndEnterOnly) {
  FakeCall fake;
  fake.Connect(1);
  fake.call.state.displayMode = "ANS";
  fake.dir.Write("LOGO.ANS", TextFile({"x", "Which set?"}));
  // Lower-case keys can never be typed: InputLine gives capitals.
  fake.line->Type("x\r", 0.5);
  fake.line->Type("\r", 1.0);
  ShowLogo(fake.call);
  EXPECT_EQ("A", fake.call.state.setLetter);
  // The key is echoed as typed, though the answer is compared in capitals. With no lines between
  // the keys and the question, the prompt is the first thing sent.
  EXPECT_EQ("\r\x1b[KWhich set? x\r\x1b[KWhich set? ", fake.line->sent());
}

// The only line is taken as the key line, which leaves no question to ask. The operator is told on
// the local screen and in the log; the caller gets nothing.
TEST(ShowLogo, LogoOfOneLineIsReportedAndSetAIsUsed) {
  FakeCall fake;
  fake.Connect(1);
  fake.call.state.displayMode = "ANS";
  fake.dir.Write("LOGO.ANS", "12\r\n");
  ShowLogo(fake.call);
  EXPECT_EQ("A", fake.call.state.setLetter);
  EXPECT_EQ("", fake.line->sent());
  EXPECT_NE(std::string::npos, fake.console->screen().find("LOGO.ANS"));
  const std::vector<std::string> log = fake.LogTexts();
  // Stops the test here on a wrong count, before the entries are read by index.
  ASSERT_EQ(2u, log.size());
  EXPECT_NE(std::string::npos, log[0].find("fewer than two lines"));
  EXPECT_EQ("MODE: ANSI / A", log[1]);
}

}  // namespace
}  // namespace nelk
