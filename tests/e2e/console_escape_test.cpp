// Escapes in items and switches: the caller's line keeps them, the sysop's console never gets them.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 15s;

// What would drive the sysop's terminal: a window title, a cursor-position
// request (whose answer would come back as local keys), the alternate screen
// and a cursor move far off the screen. Each is on a line of its own with no
// 'm' after it, so that the colour stripping of ASCII mode leaves it too.
const std::vector<std::string> kAttacks = {"\x1b]0;owned\a", "\x1b[6n", "\x1b[?1049h",
                                           "\x1b[99999;99999H"};

bool Contains(const std::string& bytes, const std::string& part) {
  return bytes.find(part) != std::string::npos;
}

class ConsoleEscapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<BoardItem> items = NumberedItems(2);
    items.push_back(PlainItem("EVIL.TXT", "EVIL", "Evil title",
                              {"osc " + kAttacks[0], "report " + kAttacks[1],
                               "alternate " + kAttacks[2], "far " + kAttacks[3], "end of evil"}));
    // The same through the 8-bit controls: 155 is ESC [, 157 starts a title.
    items.push_back(PlainItem("EIGHT.TXT", "EIGHT", "Eight-bit title",
                              {"csi \x9b" "6n", "osc \x9d" "0;title\a", "end of eight"}));
    WriteBoard(dir_, items);
  }

  // Starts a telnet call in the display mode with the console in the locale,
  // shows the item found by the word and logs off.
  ::testing::AssertionResult ShowItem(DoorProcess& door, const std::string& word,
                                      const std::string& lastLine) const {
    return Converse(door, Side::kCaller,
                    {{"Set? ", "1\r"},
                     {"Choice? ", "O\r"},
                     {"Name? ", word + "\r"},
                     {lastLine, ""},
                     {"End? ", "Q\r"},
                     {"Name? ", "\r"},
                     {"Choice? ", "G\r"},
                     {"Log off? ", "Y\r"}});
  }

  DoorOptions Call(const char* mode, const char* lang) const {
    DoorOptions options = BoardDoor(dir_, LineKind::kTelnetSocket, {"-P3", mode});
    options.env.push_back({"LANG", lang});
    options.env.push_back({"LC_ALL", ""});
    options.env.push_back({"LC_CTYPE", ""});
    return options;
  }

  ScratchDir dir_;
};

TEST_F(ConsoleEscapeTest, AnItemsSequencesReachTheCallerButNeverTheConsole) {
  struct Case {
    const char* mode;
    const char* lang;  // the console's locale: UTF-8 converts the code page, C does not
  };
  for (const Case& c : {Case{"-ANS", "C.UTF-8"}, Case{"-ASC", "C"}}) {
    SCOPED_TRACE(c.mode);
    DoorProcess door(Call(c.mode, c.lang));
    ASSERT_TRUE(ShowItem(door, "evil", "end of evil"));
    ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
    const std::string& caller = door.CallerBytes();
    const std::string& console = door.LocalScreenBytes();
    ASSERT_TRUE(Contains(console, "end of evil")) << door.Describe();
    for (const std::string& attack : kAttacks) {
      EXPECT_TRUE(Contains(caller, attack)) << Printable(attack) << " did not reach the caller";
      EXPECT_FALSE(Contains(console, attack)) << Printable(attack) << " reached the console";
    }
    // The text around the sequences is shown, nothing of them.
    for (const char* text : {"osc ", "report ", "alternate ", "far "}) {
      EXPECT_TRUE(Contains(console, std::string(text) + "\n\r")) << text << door.Describe();
    }
    EXPECT_FALSE(Contains(console, "owned"));
    EXPECT_FALSE(Contains(console, "99999"));
    EXPECT_TRUE(NoSanitizerReport(door));
  }
}

// A console in a locale that is not UTF-8 gets bytes as they are: there 155
// and 157 are controls and never reach it. A UTF-8 console gets them as the
// CP437 signs they are (¢ and ¥), which drive nothing.
TEST_F(ConsoleEscapeTest, AnItems8BitControlsReachTheCallerButNeverARawConsole) {
  struct Case {
    const char* lang;
    std::string csi;  // how the console shows "csi " and 155
    std::string osc;
  };
  const Case kCases[] = {{"C", "csi 6n", "osc 0;title"},
                         {"C.UTF-8", "csi \xc2\xa2" "6n", "osc \xc2\xa5" "0;title"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lang);
    DoorProcess door(Call("-ANS", c.lang));
    ASSERT_TRUE(ShowItem(door, "eight", "end of eight"));
    ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
    const std::string& console = door.LocalScreenBytes();
    EXPECT_TRUE(Contains(door.CallerBytes(), "csi \x9b" "6n")) << door.Describe();
    EXPECT_TRUE(Contains(door.CallerBytes(), "osc \x9d" "0;title\a")) << door.Describe();
    EXPECT_TRUE(Contains(console, c.csi)) << door.Describe();
    EXPECT_TRUE(Contains(console, c.osc)) << door.Describe();
    EXPECT_EQ(console.find_first_of("\x9b\x9d"), std::string::npos) << door.Describe();
    EXPECT_TRUE(NoSanitizerReport(door));
  }
}

// A name given by a switch goes to NELK.LOG with its 8-bit controls as "?".
TEST_F(ConsoleEscapeTest, ANames8BitControlsReachTheLogAsQuestionMarks) {
  DoorProcess door(BoardDoor(dir_, LineKind::kTelnetSocket, {"-P3", "-NAnna\x9b" "2J\x9d"}));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Set? ", "1\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}));
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  const std::string log = ReadDoorLog(dir_.path()).value_or("");
  EXPECT_TRUE(Contains(log, "Online: ANNA?2J?\r\n")) << Printable(log);
  EXPECT_EQ(log.find_first_of("\x9b\x9d"), std::string::npos) << Printable(log);
  EXPECT_TRUE(NoSanitizerReport(door));
}

TEST_F(ConsoleEscapeTest, AnUnknownSwitchIsShownWithoutItsEscape) {
  DoorProcess door(BoardDoor(dir_, LineKind::kTelnetSocket, {"-P3", "-X\x1b]0;pwned\a"}));
  ASSERT_TRUE(door.ReadUntil(Side::kLocal, "Command error: -X\r", kBound));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Set? ", "1\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}));
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  const std::string& console = door.LocalScreenBytes();
  EXPECT_FALSE(Contains(console, "\x1b]")) << door.Describe();
  EXPECT_FALSE(Contains(console, "PWNED")) << door.Describe();
  EXPECT_FALSE(Contains(console, "pwned")) << door.Describe();
  EXPECT_TRUE(NoSanitizerReport(door));
}

}  // namespace
}  // namespace nelk
