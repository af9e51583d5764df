// The keys of today's terminals on a stdio door's pseudo-terminal and at the local keyboard.
#include <chrono>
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
constexpr auto kQuiet = 300ms;

// Where the keys are typed and the screen is read.
struct Keyboard {
  const char* name;
  LineKind line;
  Side side;
  std::vector<std::string> args;
  std::string down;  // the Down key as this terminal sends it
};

const Keyboard kKeyboards[] = {
    {"stdio caller", LineKind::kStdioPty, Side::kCaller, {"-P0", "-ASC"}, "\x1b[B"},
    {"local keyboard", LineKind::kLocalPty, Side::kLocal, {"-ASC"}, "\x1bOB"},
};

// The board: fifty numbered items (keyword COMMON) and LONG.TXT, whose text
// is "row 1" to "row 300".
std::vector<BoardItem> Items() {
  std::vector<BoardItem> items = NumberedItems(50);
  items.push_back(RowsItem("LONG.TXT", "LONG", "Long item", 300));
  return items;
}

const std::string& Bytes(const DoorProcess& door, Side side) {
  return side == Side::kCaller ? door.CallerBytes() : door.LocalScreenBytes();
}

// Types keys; what the side received until the door was quiet.
std::string Typed(DoorProcess& door, Side side, const std::string& keys) {
  const size_t from = Bytes(door, side).size();
  EXPECT_TRUE(door.Send(keys));
  door.Drain(kQuiet);
  return Bytes(door, side).substr(from);
}

// Types keys; what the side received up to the prompt that came next.
std::string Answered(DoorProcess& door, Side side, const std::string& keys,
                     const std::string& prompt) {
  const size_t from = Bytes(door, side).size();
  EXPECT_TRUE(door.Send(keys));
  EXPECT_TRUE(door.ReadUntil(side, prompt, kBound));
  return Bytes(door, side).substr(from);
}

// The numbers of LONG.TXT's rows in the text, in order.
std::vector<int> Rows(const std::string& text) {
  static const std::regex kRow("row (\\d+)");
  std::vector<int> rows;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kRow); it != std::sregex_iterator();
       ++it) {
    rows.push_back(std::stoi((*it)[1]));
  }
  return rows;
}

// Backspace as DEL or BS erases one typed character, a CP437 umlaut is
// echoed once and erased by one Backspace.
TEST(CallerKeys, BackspaceErasesOneCharacterAndAnUmlautIsEchoedOnce) {
  for (const Keyboard& k : kKeyboards) {
    for (const std::string erase : {"\x7f", "\b"}) {
      SCOPED_TRACE(std::string(k.name) + (erase == "\b" ? ", BS" : ", DEL"));
      const ScratchDir dir;
      WriteBoard(dir, Items());
      DoorProcess door(BoardDoor(dir, k.line, k.args));
      ASSERT_TRUE(Converse(door, k.side, {{"Set? ", "1\r"}, {"Choice? ", "K\r"}, {"Keywords? ", ""}}));
      door.Drain(kQuiet);
      EXPECT_EQ(Printable(Typed(door, k.side, "comx")), "comx");
      EXPECT_EQ(Printable(Typed(door, k.side, erase)), Printable("\b \b"));
      ASSERT_TRUE(Converse(door, k.side, {{"", "mon\r"}, {" 50 found. List?", "N\r"},
                                          {"Keywords? ", ""}}));
      if (k.side == Side::kCaller) {  // the local screen shows the code page in its own charset
        door.Drain(kQuiet);
        EXPECT_EQ(Printable(Typed(door, k.side, "\x84")), Printable("\x84"));
        EXPECT_EQ(Printable(Typed(door, k.side, erase)), Printable("\b \b"));
      }
      ASSERT_TRUE(Converse(door, k.side, {{"", "\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}));
      EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
    }
  }
}

// Page Down and Down show the next page of the result list and of the
// viewer; nothing of them is echoed.
TEST(CallerKeys, PageDownAndDownPageTheListAndTheViewerUnechoed) {
  const std::string kPageDown = "\x1b[6~";
  for (const Keyboard& k : kKeyboards) {
    SCOPED_TRACE(k.name);
    const ScratchDir dir;
    WriteBoard(dir, Items());
    DoorProcess door(BoardDoor(dir, k.line, k.args));
    ASSERT_TRUE(Converse(door, k.side, {{"Set? ", "1\r"}, {"Choice? ", "L\r"}, {"List? ", ""}}));
    const auto unechoed = [&](const std::string& key, const std::string& shown) {
      EXPECT_EQ(shown.find(key.substr(1)), std::string::npos) << Printable(shown);
    };
    for (const std::string& key : {kPageDown, k.down}) {
      const std::string shown = Answered(door, k.side, key, "List? ");
      EXPECT_NE(shown.find(" 21. Title 21"), std::string::npos) << Printable(shown);
      unechoed(key, shown);
      Answered(door, k.side, "P\r", "List? ");
    }
    Answered(door, k.side, "Q\r", "Choice? ");
    Answered(door, k.side, "O\r", "Name? ");
    std::vector<int> before = Rows(Answered(door, k.side, "long\r", "Page? "));
    for (const std::string& key : {kPageDown, k.down}) {
      ASSERT_FALSE(before.empty());
      const std::string shown = Answered(door, k.side, key, "Page? ");
      const std::vector<int> page = Rows(shown);
      ASSERT_FALSE(page.empty()) << Printable(shown);
      EXPECT_EQ(page.front(), before.back() + 1) << Printable(shown);
      unechoed(key, shown);
      before = page;
    }
    ASSERT_TRUE(Converse(door, k.side, {{"", "G\r"}, {"Log off? ", "Y\r"}}));
    EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  }
}

// Ctrl-@ (NUL) three times at the local keyboard, then a command: it runs at
// once, though the NULs are no keys and the command came in the same read.
TEST(CallerKeys, NulKeysAtTheLocalKeyboardHoldUpNoCommand) {
  const ScratchDir dir;
  WriteBoard(dir, Items());
  DoorProcess door(BoardDoor(dir, LineKind::kLocalPty, {"-ASC"}));
  ASSERT_TRUE(Converse(door, Side::kLocal, {{"Set? ", "1\r"}, {"Choice? ", ""}}));
  door.Drain(kQuiet);
  Answered(door, Side::kLocal, std::string("\0\0\0K\r", 5), "Keywords? ");
  ASSERT_TRUE(Converse(door, Side::kLocal, {{"", "\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
}

}  // namespace
}  // namespace nelk
