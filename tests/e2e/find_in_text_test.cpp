// Find in the text on a stdio door's pseudo-terminal: the viewer marks a search's words and jumps to them.
#include <chrono>
#include <fstream>
#include <regex>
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
const std::string kOn = "\x1b[7m";
const std::string kOff = "\x1b[27m";
// How an ANSI caller's screen is cleared before a page that does not follow
// the one on it.
const std::string kClear = "\x1b[2J\x1b[H";

// FIND.TXT: "row 1" to "row 200"; rows 60 and 120 hold "the copper kettle",
// row 90 "a kettle" and row 150 "a copper".
BoardItem FindItem() {
  std::vector<std::string> text;
  for (int n = 1; n <= 200; ++n) {
    std::string line = "row " + std::to_string(n);
    if (n == 60 || n == 120) line += " the copper kettle";
    if (n == 90) line += " a kettle";
    if (n == 150) line += " a copper";
    text.push_back(line);
  }
  return PlainItem("FIND.TXT", "COPPER KETTLE", "Find title", text);
}

std::vector<BoardItem> Items() {
  std::vector<BoardItem> items = NumberedItems(3);
  items.push_back(FindItem());
  return items;
}

// The numbers of the rows shown in text, in order.
std::vector<int> Rows(const std::string& text) {
  static const std::regex kRow("row (\\d+)");
  std::vector<int> rows;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kRow); it != std::sregex_iterator();
       ++it) {
    rows.push_back(std::stoi((*it)[1]));
  }
  return rows;
}

// Types keys; what the caller received up to the prompt that came next.
std::string Answered(DoorProcess& door, const std::string& keys, const std::string& prompt) {
  const size_t from = door.CallerBytes().size();
  EXPECT_TRUE(door.Send(keys));
  EXPECT_TRUE(door.ReadUntil(Side::kCaller, prompt, kBound));
  return door.CallerBytes().substr(from);
}

// A reply at the page prompt: the first row of the page it showed on a
// cleared screen, 0 when it showed none.
int JumpedTo(DoorProcess& door, const std::string& reply) {
  const std::string shown = Answered(door, reply + "\r", "Page? ");
  const size_t clear = shown.find(kClear);
  const std::vector<int> rows = Rows(shown);
  if (clear == std::string::npos) {
    EXPECT_TRUE(rows.empty()) << Printable(shown);
    return 0;
  }
  const std::vector<int> page = Rows(shown.substr(clear));
  return page.empty() ? -1 : page.front();
}

std::string Marked(const std::string& word) { return kOn + word + kOff; }

// A full-text search, its list and its item: "/" shows the page with the
// first hit three rows below its top, the words marked; "/" again the next
// hit (all words on a line); at the last the notice and the prompt; key 3
// the page shown before. Opened by its name, the item takes other words from
// "/kettle", and the item read last keeps them. After a keyword search a
// line with any of its words is a hit.
TEST(FindInText, SlashJumpsToTheHitsOfTheSearchAndMarksThem) {
  const ScratchDir dir;
  WriteBoard(dir, Items());
  DoorProcess door(BoardDoor(dir, LineKind::kStdioPty, {"-P0", "-ANS"}));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Set? ", "1\r"}, {"Choice? ", "F\r"}, {"Words? ", "copper kettle\r"},
                        {"1 found. List? ", "Y\r"}, {"List? ", "1\r"}, {"Page? ", ""}}));
  const size_t from = door.CallerBytes().size();
  EXPECT_EQ(JumpedTo(door, "/"), 57);
  EXPECT_NE(door.CallerBytes().find("row 60 the " + Marked("copper") + " " + Marked("kettle"), from),
            std::string::npos);
  EXPECT_EQ(JumpedTo(door, "/"), 117);
  const size_t notice = door.CallerBytes().size();
  EXPECT_EQ(JumpedTo(door, "/"), 0);
  EXPECT_NE(door.CallerBytes().find("No further hit.", notice), std::string::npos);
  EXPECT_EQ(Rows(Answered(door, "P\r", "Page? ")).front(), 57);
  ASSERT_TRUE(Converse(door, Side::kCaller, {{"", "Q\r"}, {"List? ", "Q\r"}, {"Words? ", "\r"},
                                             {"Choice? ", "O\r"}, {"Name? ", "find\r"},
                                             {"Page? ", ""}}));
  EXPECT_EQ(JumpedTo(door, "/kettle"), 57);
  EXPECT_EQ(JumpedTo(door, "/"), 87);
  EXPECT_NE(door.CallerBytes().find("row 90 a " + Marked("kettle")), std::string::npos);
  ASSERT_TRUE(Converse(door, Side::kCaller, {{"", "Q\r"}, {"Name? ", "\r"}, {"Choice? ", "R\r"},
                                             {"Page? ", ""}}));
  EXPECT_EQ(JumpedTo(door, "/"), 57);
  EXPECT_EQ(JumpedTo(door, "/"), 87);
  ASSERT_TRUE(Converse(door, Side::kCaller, {{"", "Q\r"}, {"Choice? ", "K\r"},
                                             {"Keywords? ", "copper kettle\r"},
                                             {"1 found. List? ", "\r"}, {"List? ", "1\r"},
                                             {"Page? ", ""}}));
  EXPECT_EQ(JumpedTo(door, "/"), 57);
  EXPECT_EQ(JumpedTo(door, "/"), 87);
  EXPECT_EQ(JumpedTo(door, "/"), 117);
  EXPECT_EQ(JumpedTo(door, "/"), 147);
  EXPECT_NE(door.CallerBytes().find("row 150 a " + Marked("copper")), std::string::npos);
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"", "Q\r"}, {"List? ", "Q\r"}, {"Keywords? ", "\r"}, {"Choice? ", "G\r"},
                        {"Log off? ", "Y\r"}}));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  EXPECT_TRUE(NoSanitizerReport(door));
}

// ASCII mode: the same jumps, after a form feed, and no mark.
TEST(FindInText, AsciiJumpsWithoutMarks) {
  const ScratchDir dir;
  WriteBoard(dir, Items());
  DoorProcess door(BoardDoor(dir, LineKind::kStdioPty, {"-P0", "-ASC"}));
  ASSERT_TRUE(Converse(door, Side::kCaller, {{"Set? ", "1\r"}, {"Choice? ", "O\r"},
                                             {"Name? ", "find\r"}, {"Page? ", ""}}));
  const std::string shown = Answered(door, "/copper kettle\r", "Page? ");
  const size_t formFeed = shown.find('\f');
  ASSERT_NE(formFeed, std::string::npos) << Printable(shown);
  EXPECT_EQ(Rows(shown.substr(formFeed)).front(), 57);
  EXPECT_NE(shown.find("row 60 the copper kettle\n\r"), std::string::npos) << Printable(shown);
  ASSERT_TRUE(Converse(door, Side::kCaller, {{"", "Q\r"}, {"Name? ", "\r"}, {"Choice? ", "G\r"},
                                             {"Log off? ", "Y\r"}}));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  EXPECT_EQ(door.CallerBytes().find('\x1b'), std::string::npos);
}

// A stop key (^X, typed with the reply) while "/" reads an item of 64 MiB
// without a hit: no page and no notice, the prompt again, and the next page
// is the one after the page on the screen.
TEST(FindInText, AStopKeyDuringTheSearchOfAHugeItemKeepsThePage) {
  const ScratchDir dir;
  std::vector<BoardItem> items = Items();
  items.push_back(RowsItem("HUGE.TXT", "HUGE", "Huge item", 100));
  WriteBoard(dir, items);
  {
    // One block again and again: quick to write, and every byte on the disk.
    std::string block;
    while (block.size() < 64 * 1024) block += "filler of the huge item, nothing to find here\r\n";
    std::ofstream huge(dir.PathOf("items/HUGE.TXT"), std::ios::app | std::ios::binary);
    for (int n = 0; n < 1024; ++n) huge.write(block.data(), static_cast<std::streamsize>(block.size()));
    ASSERT_TRUE(huge.good());
  }
  DoorProcess door(BoardDoor(dir, LineKind::kStdioPty, {"-P0", "-ANS"}));
  ASSERT_TRUE(Converse(door, Side::kCaller, {{"Set? ", "1\r"}, {"Choice? ", "O\r"},
                                             {"Name? ", "huge\r"}, {"Page? ", ""}}));
  const std::string stopped = Answered(door, "/nowhere\r\x18", "Page? ");
  EXPECT_EQ(stopped.find(kClear), std::string::npos) << Printable(stopped);
  EXPECT_EQ(stopped.find("No further hit."), std::string::npos) << Printable(stopped);
  EXPECT_EQ(Rows(Answered(door, "\r", "Page? ")).front(), 17);
  ASSERT_TRUE(Converse(door, Side::kCaller, {{"", "Q\r"}, {"Name? ", "\r"}, {"Choice? ", "G\r"},
                                             {"Log off? ", "Y\r"}}));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
}

}  // namespace
}  // namespace nelk
