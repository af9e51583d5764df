// Calls that use the database: searches, lists, the viewer, read-last and help, over real lines.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

// Limits each single wait for a prompt or for the exit, not a whole conversation, so a test with
// many steps may take longer than this in total.
constexpr auto kBound = 15s;

// Joins lines as a DOS text file: each one, the last included, ends in CR LF. An empty list gives
// an empty file.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Fills with spaces up to the fixed width of an index field. A longer text is cut to the width, so
// a field never shifts the ones after it.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// A database of 45 items in directory D:\ITEMS (D mapped into the scratch
// directory): items 1 to 44 have the keyword COMMON, item 45 the keyword
// RARE; item 7's text has a line holding "sourdough starter".
void WriteDatabase(const ScratchDir& dir) {
  // The row starting with a semicolon is a comment and isn't counted, so D:\ITEMS is the first
  // directory row. That row has the letter B, which is why the index names below start with B.
  dir.WriteFile("DIR.FIL", Lines({"; the items", "D:\\ITEMS  The test items"}));
  std::string base;
  for (int i = 1; i <= 45; ++i) {
    const std::string name = "ITEM" + std::to_string(i) + ".TXT";
    const std::string keywords = i == 45 ? "RARE" : "COMMON";
    const std::string title = "Title " + std::to_string(i);
    // A record is 13 + 60 + 70 = 143 characters with no line end. Item 7 starts at offset 6 * 143
    // = 858, so a change to one width moves every later record.
    base += Padded("B" + name, 13) + Padded(keywords, 60) + Padded(title, 70);
    // An item's file starts with its keywords and its title, the same values as in its index
    // record; the text proper follows.
    std::vector<std::string> text = {keywords, title};
    for (int line = 1; line <= 30; ++line) text.push_back("item " + std::to_string(i) + " line " + std::to_string(line));
    // Comes after the 30 numbered lines, so it is on the item's last page. Its capitals differ
    // from the words the test searches for.
    if (i == 7) text.push_back("Feed the Sourdough Starter daily");
    // The directory is written in lower case while DIR.FIL names it in upper case, so on a
    // case-sensitive file system the door must match names regardless of case.
    dir.WriteFile("items/" + name, Lines(text));
  }
  dir.WriteFile("BASE.FIL", base);
}

// Builds the forty lines the door requires of this file; fewer end the call as a fatal error. A
// line not set below keeps its own number as text, such as P8, so one that turns up in the output
// can be identified.
std::string PromptLines() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 40; ++n) lines.push_back("P" + std::to_string(n));
  // Takes the line number counted from 1, so set(40) changes lines[39]. A number outside 1 to 40
  // would write outside the vector.
  auto set = [&](int n, const char* text) { lines[static_cast<size_t>(n - 1)] = text; };
  set(2, "All items");
  set(3, "found. List?");
  set(4, "YN");
  set(5, "Page?");
  set(6, "QNPG");
  set(7, "Nothing found");
  set(9, "List?");
  set(10, "NPQGJ");
  set(11, "End of list");
  set(12, "Date:");
  set(13, "File:");
  set(14, "About:");
  set(40, "in");
  set(18, "End of text");
  set(22, "Nothing read");
  set(24, "Matches");
  set(27, "Keywords?");
  set(29, "Name?");
  set(31, "End?");
  set(32, "QTPG");
  set(33, "Words?");
  set(34, "Searching...");
  set(37, "Log off?");
  set(38, "YN");
  set(39, "Number?");
  return Lines(lines);
}

// Gives each test its own scratch directory with a complete small board. SetUp writes the files,
// Start runs the door on them, Converse plays the caller, and Log reads what the door noted.
class DatabaseCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteDatabase(dir_);
    // The smallest menu the door accepts: a key line, one screen line and the prompt.
    dir_.WriteFile("MENU_A.ASC", Lines({"KLORGHAFS", "Menu", "Choice?"}));
    dir_.WriteFile("LINES_A.FIL", PromptLines());
    dir_.WriteFile("HELP_A.TXT", Lines({"help", "help", "How to use the door"}));
    dir_.WriteFile("AREAS_A.TXT", Lines({"The areas"}));
  }

  DoorProcess Start(LineKind line, std::vector<std::string> args) {
    DoorOptions options;
    options.line = line;
    options.args = std::move(args);
    options.workDir = dir_.path();
    // Makes D:\ITEMS\ITEM7.TXT resolve to items/ITEM7.TXT in the scratch directory.
    options.env = {{"NELK_DRIVE_D", dir_.path()}};
    return DoorProcess(options);
  }

  // Waits for each prompt before sending its keys, in the order given, and stops at the first step
  // that fails. Empty keys make a step a plain check that the text arrived.
  static ::testing::AssertionResult Converse(
      DoorProcess& door, Side side, const std::vector<std::pair<std::string, std::string>>& steps) {
    for (const auto& [prompt, keys] : steps) {
      ::testing::AssertionResult seen = door.ReadUntil(side, prompt, kBound);
      if (!seen) return seen << "\nwaiting to answer " << keys;
      if (!door.Send(keys)) return ::testing::AssertionFailure() << "could not send " << keys;
    }
    return ::testing::AssertionSuccess();
  }

  std::vector<std::string> Log() const {
    // A log that can't be read counts as empty text, so callers must check the size before using
    // an index.
    return LogTexts(ParseDoorLog(ReadDoorLog(dir_.path()).value_or("")));
  }

  // A test's door is a local of the test body and is destroyed before this member, so the
  // directory outlasts the process using it.
  ScratchDir dir_;
};

// The 44 matches fill pages 1 to 20, 21 to 40 and 41 to 44. Numbers typed at the list count
// matches: 7 is item 7 here because items 1 to 44 all match, but after the full-text search the
// same item is number 1. That search gives its words in reverse order and in lower case and must
// still hit.
TEST_F(DatabaseCallTest, SearchListReadAndLogOffFromTheViewer) {
  DoorProcess door = Start(LineKind::kStdioPty, {"-P0", "-NANNA", "-ASC"});
  const Side caller = Side::kCaller;
  ASSERT_TRUE(Converse(
      door, caller,
      {{"ITEMS: 45\n\r", ""},
       {"Choice? ", "K\r"},
       {"The areas\n\r", ""},
       {"Keywords? ", "common\r"},
       {" 44 found. List? ", "\r"},
       {"\fMatches 44", ""},
       {" 20. Title 20\n\r", ""},
       {"List? ", "N\r"},
       {" 40. Title 40\n\r", ""},
       {"List? ", "\r"},
       {" 44. Title 44\n\r\n\rEnd of list\n\r", ""},
       {"List? ", "J\r"},
       {"Number? ", "7\r"},
       {" 7. Title 7\n\r", ""},
       {"List? ", "7\r"},          // open item 7 by its number
       {"File: ITEM7.TXT    (in The test items)\n\r", ""},
       {"item 7 line 15\n\r", ""},
       {"Page? ", "N\r"},
       {"Feed the Sourdough Starter daily\n\r\n\rEnd of text", ""},
       {"End? ", "P\r"},            // back to page 1
       {"\fNELK v5.0", ""},
       {"Page? ", "Q\r"},
       {"List? ", "Q\r"},
       {"Keywords? ", "\r"},
       {"Choice? ", "F\r"},         // full text: only item 7 has the line
       {"Words? ", "starter sourdough\r"},
       {"Searching...", ""},
       {" 1 found. List? ", "Y\r"},
       {" 1. Title 7\n\r", ""},
       {"List? ", "Q\r"},
       {"Words? ", "\r"},
       {"Choice? ", "R\r"},         // the last item again
       {"File: ITEM7.TXT", ""},
       {"Page? ", "G\r"},           // log off from the viewer
       {"Log off? ", "Y\r"}}));
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  const std::vector<std::string> log = Log();
  // Guards the fixed indexes 0 and 2 below. The log is expected to hold the DOS path, not the
  // mapped one.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ("Online: ANNA", log[0]);
  EXPECT_EQ("Reading D:\\ITEMS\\ITEM7.TXT", log[2]);
  EXPECT_EQ("* OFFLINE *", log.back());
}

// Going forwards, the last page holds only 41 to 45, and Enter there wraps to item 1. P on the
// first page wraps back to a full last page: items 28 to 45 are 18 rows, and the empty row and the
// end notice bring it to 20.
TEST_F(DatabaseCallTest, FortyFiveItemsPageForwardsAndBackwards) {
  DoorProcess door = Start(LineKind::kLocalPty, {"-ASC"});
  const Side local = Side::kLocal;
  ASSERT_TRUE(Converse(door, local,
                       {{"Choice? ", "L\r"},
                        {" 20. Title 20\n\r", ""},
                        {"List? ", "\r"},
                        {" 40. Title 40\n\r", ""},
                        {"List? ", "\r"},
                        {" 45. Title 45\n\r\n\rEnd of list\n\r", ""},
                        {"List? ", "\r"},
                        {" 1. Title 1\n\r", ""},
                        {"List? ", "P\r"},
                        {" 28. Title 28\n\r", ""},
                        {" 45. Title 45\n\r\n\rEnd of list\n\r", ""},
                        {"List? ", "G\r"},      // log off from the list
                        {"Log off? ", "Y\r"}}));
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  // The page from 28 holds 28 to 45 and nothing before 28.
  const std::string& screen = door.LocalScreenBytes();
  // Searches from the last heading, because item 27 was rightly shown earlier on the page of 21 to
  // 40.
  const size_t page = screen.rfind("All items 45");
  ASSERT_NE(std::string::npos, page);
  EXPECT_EQ(std::string::npos, screen.find(" 27. Title 27", page));
}

// Read-last must be tried first, while the call has opened nothing. The name is typed in lower
// case and without its extension, and an empty reply to the log-off question counts as yes.
TEST_F(DatabaseCallTest, OpenByNameHelpAndReadLastWithoutAnItem) {
  DoorProcess door = Start(LineKind::kTelnetSocket, {"-P3", "-NX", "-ASC"});
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Choice? ", "R\r"},
                        {"Nothing read", ""},
                        {"Choice? ", "H\r"},
                        {"How to use the door\n\r", ""},
                        {"End? ", "\r"},
                        {"Choice? ", "O\r"},
                        {"Name? ", "item45\r"},
                        {"File: ITEM45.TXT", ""},
                        {"Page? ", "Q\r"},
                        {"Name? ", "\r"},
                        {"Choice? ", "G\r"},
                        {"Log off? ", "\r"}}));
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  const std::vector<std::string> log = Log();
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "Reading HELP_A.TXT"));
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "Reading D:\\ITEMS\\ITEM45.TXT"));
}

// An ASCII caller over a socket: the area list of a file as a Linux editor
// writes it (UTF-8, LF, colour codes every few bytes, lines long enough for
// several of the list's steps) reaches the caller without a code, each line
// with LF CR; and a stop key typed with the number of an item leaves its
// first page after the first line, back at the list.
TEST_F(DatabaseCallTest, AsciiAreaListAndAStopKeyTypedAheadOfAPage) {
  std::string areas;
  std::string shown;
  for (int n = 1; n <= 300; ++n) {
    const std::string number = std::to_string(n);
    areas += "\x1b[1;33mK\xC3\xA4se " + number + "\x1b[0m \x1b[0;37m" + std::string(40, '.') +
             "\x1b[0m\n";
    shown += "K\x84se " + number + " " + std::string(40, '.') + "\n\r";
  }
  // Replaces the one-line list from SetUp, so it has to come before Start.
  dir_.WriteFile("AREAS_A.TXT", areas);
  DoorProcess door = Start(LineKind::kTelnetSocket, {"-P3", "-NX", "-ASC"});
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Choice? ", "K\r"},
                        {"Keywords? ", "common\r"},
                        {" 44 found. List? ", "\r"},
                        {" 20. Title 20\n\r", ""},
                        {"List? ", "7\r\x18"},  // ^X: an ESC would wait for the rest of a sequence
                        {"item 7 line 1\n\r", ""},
                        {"List? ", "Q\r"},
                        {"Keywords? ", "\r"},
                        {"Choice? ", "G\r"},
                        {"Log off? ", "Y\r"}}));
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  const std::string& sent = door.CallerBytes();
  // The form feed before and the empty lines after pin the list at both ends, so a lost, doubled
  // or altered byte anywhere in the 300 lines fails the search.
  EXPECT_NE(std::string::npos, sent.find("\f" + shown + "\n\r\n\r")) << "the area list";
  const size_t page = sent.find("item 7 line 1\n\r");
  ASSERT_NE(std::string::npos, page);
  EXPECT_EQ(std::string::npos, sent.find("item 7 line 2", page));
  EXPECT_EQ(std::string::npos, sent.find("Page? ", page));
}

}  // namespace
}  // namespace nelk
