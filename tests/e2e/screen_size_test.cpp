// The caller's screen size, run for real: the telnet client's window size (-S) and the terminal asked (-LAUTO).
#include <chrono>
#include <filesystem>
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
using namespace std::string_literals;

constexpr auto kBound = 15s;
// The last command of the session's opening: DO NAWS, the door asks for the window size.
const std::string kDoNaws = "\xff\xfd\x1f"s;
// The client agrees to every option of the opening and will report its window size.
const std::string kAgreeing =
    "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfd\x00\xff\xfb\x00\xff\xfb\x1f"s;
const std::string kSizeQuestion = "\x1b" "7\x1b[999;999H\x1b[6n\x1b" "8";

// A NAWS report: IAC SB NAWS width height IAC SE.
std::string Naws(int width, int height) {
  return "\xff\xfa\x1f"s + static_cast<char>(width >> 8) + static_cast<char>(width & 0xff) +
         static_cast<char>(height >> 8) + static_cast<char>(height & 0xff) + "\xff\xf0"s;
}

// The board: fifty numbered items and LONG.TXT, whose text is "row 1" to "row 300".
std::vector<BoardItem> Items() {
  std::vector<BoardItem> items = NumberedItems(50);
  std::vector<std::string> rows;
  for (int n = 1; n <= 300; ++n) rows.push_back("row " + std::to_string(n));
  items.push_back(PlainItem("LONG.TXT", "LONG", "Long item", rows));
  return items;
}

// How many list positions the first page of the list of all items shows.
int FirstListPage(const std::string& caller) {
  const size_t from = caller.find("All items");
  const size_t to = caller.find("List? ", from);
  int shown = 0;
  while (caller.find(" " + std::to_string(shown + 1) + ". Title ", from) < to) ++shown;
  return shown;
}

// How many text rows each page of the viewer showed, page by page.
std::vector<int> ViewerPages(const std::string& caller) {
  std::vector<int> pages;
  size_t from = caller.find("File: LONG.TXT");
  while (from != std::string::npos) {
    const size_t to = caller.find("Page? ", from);
    if (to == std::string::npos) break;
    int rows = 0;
    for (size_t at = caller.find("row ", from); at < to; at = caller.find("row ", at + 1)) ++rows;
    pages.push_back(rows);
    from = to + 1;
  }
  return pages;
}

// A door served straight from a socket pages at the window size the client
// reports, and at the new size after the window was resized.
TEST(ScreenSize, TheTelnetClientsWindowSizeMakesThePages) {
  const ScratchDir dir;
  WriteBoard(dir, Items());
  DoorProcess door(BoardDoor(dir, LineKind::kTelnetSocket, {"-P3", "-S", "-ASC"}));
  ASSERT_TRUE(door.ReadUntil(Side::kCaller, kDoNaws, kBound));
  ASSERT_TRUE(door.Send(kAgreeing + Naws(100, 40)));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Set? ", "1\r"}, {"Choice? ", "L\r"}, {"List? ", "Q\r"},
                        {"Choice? ", "O\r"}, {"Name? ", "long\r"}, {"Page? ", "\r"},
                        {"Page? ", ""}}));
  // The caller makes the window smaller: the next page is shorter.
  ASSERT_TRUE(door.Send(Naws(100, 30)));
  door.Drain(200ms);
  ASSERT_TRUE(door.Send("\r"));
  ASSERT_TRUE(Converse(door, Side::kCaller, {{"Page? ", "G\r"}, {"Log off? ", "Y\r"}}));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  const std::string& caller = door.CallerBytes();
  EXPECT_EQ(FirstListPage(caller), 36) << Printable(caller);
  const std::vector<int> pages = ViewerPages(caller);
  ASSERT_EQ(pages.size(), 3u) << Printable(caller);
  EXPECT_EQ(pages[1] - pages[2], 10) << Printable(caller);
}

// -LAUTO: the terminal's answer to a move to the far corner is the page
// length; no answer, or one that shows the cursor never moved, leaves 24.
TEST(ScreenSize, TheTerminalsAnswerToLautoMakesThePages) {
  struct Case {
    const char* name;
    std::string answer;
    int listPage;
    std::string logged;
  };
  const Case kCases[] = {
      {"40 rows", "\x1b[40;100R", 36, "Screen: 40 rows, 100 columns"},
      {"no answer", "", 20, "Screen: 24 rows, 80 columns"},
      {"1;1", "\x1b[1;1R", 20, "Screen: 24 rows, 80 columns"},
  };
  for (const LineKind line : {LineKind::kStdioPty, LineKind::kTelnetSocket}) {
    for (const Case& c : kCases) {
      const bool pty = line == LineKind::kStdioPty;
      SCOPED_TRACE(std::string(pty ? "pty, " : "telnet, ") + c.name);
      const ScratchDir dir;
      WriteBoard(dir, Items());
      DoorProcess door(BoardDoor(dir, line, {pty ? "-P0" : "-P3", "-ASC", "-LAUTO"}));
      ASSERT_TRUE(door.ReadUntil(Side::kCaller, kSizeQuestion, kBound));
      EXPECT_EQ(door.CallerBytes().find(kSizeQuestion), 0u) << Printable(door.CallerBytes());
      if (!c.answer.empty()) {
        ASSERT_TRUE(door.Send(c.answer));
      }
      ASSERT_TRUE(Converse(door, Side::kCaller,
                           {{"Set? ", "1\r"}, {"Choice? ", "L\r"}, {"List? ", "G\r"},
                            {"Log off? ", "Y\r"}}));
      EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
      EXPECT_EQ(FirstListPage(door.CallerBytes()), c.listPage) << Printable(door.CallerBytes());
      const std::vector<std::string> log = DoorLogTexts(dir.path());
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.front(), c.logged);
    }
  }
}

}  // namespace
}  // namespace nelk
