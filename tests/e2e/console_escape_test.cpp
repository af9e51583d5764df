// Escapes in items and switches: the caller's line keeps them, the sysop's console never gets them.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
    WriteBoard(dir_, items);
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
    DoorOptions options = BoardDoor(dir_, LineKind::kTelnetSocket, {"-P3", c.mode});
    options.env.push_back({"LANG", c.lang});
    options.env.push_back({"LC_ALL", ""});
    options.env.push_back({"LC_CTYPE", ""});
    DoorProcess door(options);
    ASSERT_TRUE(Converse(door, Side::kCaller,
                         {{"Set? ", "1\r"},
                          {"Choice? ", "O\r"},
                          {"Name? ", "evil\r"},
                          {"end of evil", ""},
                          {"End? ", "Q\r"},
                          {"Name? ", "\r"},
                          {"Choice? ", "G\r"},
                          {"Log off? ", "Y\r"}}));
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
