// Result lists: the page arithmetic, the list prompt and its keys, open by name.
#include "door/result_list.h"

#include <gtest/gtest.h>

#include "door/list_page.h"
#include "door/open_by_name.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "fakes/item_database.h"

namespace nelk {
namespace {

using testing::FakeCall;
using testing::PromptLines;
using testing::RunDoorStep;
using testing::TestItem;

// With a span of 19 a page holds up to 20 items, but one that would end exactly on the last hit
// stops one short: 40 hits from 21 end at 39. Going back moves 20 items; from item 1 it wraps to
// 17 before the last hit, so 45 gives 28.
TEST(ListPage, PagesOfTheListCases) {
  struct Case {
    // A span of 19 is added to the first number, so a page from 1 ends at 20, not 19.
    long long hits, span, first;
    long long last, next, previous;
  };
  const Case kCases[] = {
      // 45 hits on a 24-line screen: 1-20, 21-40, 41-45, then back to 1;
      // previous from the first page shows 28-45.
      {45, 19, 1, 20, 21, 28},
      {45, 19, 21, 40, 41, 1},
      {45, 19, 41, 45, 1, 21},
      {45, 19, 28, 45, 1, 8},
      // 40 hits: the second page would be exactly full, so 40 comes alone.
      {40, 19, 21, 39, 40, 1},
      {40, 19, 40, 40, 1, 20},
      {0, 19, 1, 0, 1, 1},
      {1050, 19, 1000, 1019, 1020, 980},
      {20, 19, 1, 19, 20, 3},
  };
  for (const Case& c : kCases) {
    const ListPaging paging{c.hits, c.span};
    SCOPED_TRACE(std::to_string(c.hits) + " hits from " + std::to_string(c.first));
    EXPECT_EQ(c.last, PageLast(paging, c.first));
    // The case's own last number goes in, not the result above, so a wrong page end does not also
    // upset this check.
    EXPECT_EQ(c.next, NextPageFirst(paging, c.last));
    EXPECT_EQ(c.previous, PreviousPageFirst(paging, c.first));
  }
}

std::vector<TestItem> Items(int n) {
  std::vector<TestItem> items;
  for (int i = 1; i <= n; ++i) {
    const std::string name = "ITEM" + std::to_string(i) + ".TXT";
    // The three blanks after the title must not reach the caller: the tests below expect the line
    // end right after the number.
    items.push_back({name, "KW", "Title " + std::to_string(i) + "   ", {"text"}, name});
  }
  return items;
}

class ResultListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Connect(1);
    fake.call.state.displayMode = "ASC";
    fake.call.screenMode = "ASC";
    fake.call.state.promptStart = "\n\r";
    fake.call.state.setLetter = "A";
    // Prompts left out here keep their number as text, such as P13, which the tests look for.
    // Pages() needs "List?" to stand after each page.
    testing::SetPromptLines(fake.call.prompts,
                            {{2, "All items"}, {9, "List?"}, {10, "NPQGJ"}, {11, "End of list"},
                             {37, "Log off?"}, {38, "YN"}, {39, "Number?"}, {5, "Page?"},
                             {6, "QNPG"}, {31, "End?"}, {32, "QTPG"}});
  }
  void Database(int n) {
    testing::WriteDatabase(fake.dir, Items(n));
    testing::LoadDatabase(fake);
  }
  // The item numbers of each page drawn, in order.
  std::vector<std::pair<int, int>> Pages() const {
    std::vector<std::pair<int, int>> pages;
    const std::string& sent = fake.line->sent();
    // A form feed starts each page, and its text runs to the next list prompt.
    for (size_t ff = sent.find('\f'); ff != std::string::npos; ff = sent.find('\f', ff + 1)) {
      const size_t end = sent.find("List?", ff);
      const std::string page = sent.substr(ff, end - ff);
      int first = 0;
      int last = 0;
      for (size_t at = page.find(". Title "); at != std::string::npos;
           at = page.find(". Title ", at + 1)) {
        // The number stands between a blank and ". Title ", so the search goes back from the full
        // stop: " 45. Title 45" gives 45.
        const size_t start = page.rfind(' ', at - 1) + 1;
        const int k = std::stoi(page.substr(start, at - start));
        // Items count from 1, so 0 can mean that none was seen; a page without items gives the
        // pair 0, 0.
        if (first == 0) first = k;
        last = k;
      }
      pages.emplace_back(first, last);
    }
    return pages;
  }
  FakeCall fake;
};

TEST_F(ResultListTest, FortyFiveHitsPageForwardAndBack) {
  Database(45);
  // Enter and N both page forward; the third step wraps from 41-45 to 1, and P from there wraps
  // back to 28.
  fake.line->TypeAnswers({"", "N", "", "P", "Q"});
  ListAllCommand(fake.call);
  const std::vector<std::pair<int, int>> expected = {{1, 20}, {21, 40}, {41, 45}, {1, 20},
                                                     {28, 45}};
  EXPECT_EQ(expected, Pages());
  const std::string& sent = fake.line->sent();
  EXPECT_EQ(0u, sent.find("\fAll items 45" + std::string(56, ' ') + "NELK v5.0\n\r\n\r"
                          " 1. Title 1\n\r"));
  EXPECT_NE(std::string::npos, sent.find(" 45. Title 45\n\r\n\rEnd of list\n\r"));
}

TEST_F(ResultListTest, PageKeysPageAsTheListKeysDo) {
  Database(45);
  // Down, Page Down, Up, Page Up, then the leave key.
  const char* const kKeys[] = {"\x1b[B", "\x1b[6~", "\x1b[A", "\x1b[5~", "Q\r"};
  double at = 0;
  // The time is raised before it is used, so the keys come at 0.2, 0.4 and so on up to 1.0.
  for (const char* key : kKeys) fake.line->Type(key, at += 0.2);
  ListAllCommand(fake.call);
  const std::vector<std::pair<int, int>> expected = {{1, 20}, {21, 40}, {41, 45}, {21, 40},
                                                     {1, 20}};
  EXPECT_EQ(expected, Pages());
  // Neither the typed key sequences nor any colours may be sent back in ASCII mode.
  EXPECT_EQ(std::string::npos, fake.line->sent().find('\x1b'));
}

TEST_F(ResultListTest, FortyHitsLeaveTheLastOneAlone) {
  Database(40);
  fake.line->TypeAnswers({"", "", "Q"});
  ListAllCommand(fake.call);
  const std::vector<std::pair<int, int>> expected = {{1, 20}, {21, 39}, {40, 40}};
  EXPECT_EQ(expected, Pages());
  const std::string& sent = fake.line->sent();
  // One place for the notice, and that after item 40, means the page 21 to 39 ended without it.
  EXPECT_EQ(sent.find("End of list"), sent.rfind("End of list"));
  EXPECT_LT(sent.find(" 40. Title 40"), sent.find("End of list"));
}

TEST_F(ResultListTest, EmptyIndexShowsTheHeadingAndTheEnd) {
  Database(0);
  fake.line->TypeAnswers({"Q"});
  ListAllCommand(fake.call);
  // The last number of an empty list is 0, below the first, so no item line comes between heading
  // and notice. The gap stays 56 blanks although the count has a digit less than 45.
  EXPECT_EQ(0u, fake.line->sent().find("\fAll items 0" + std::string(56, ' ') +
                                       "NELK v5.0\n\r\n\r\n\rEnd of list\n\r"));
}

TEST_F(ResultListTest, NumbersRoundHalvesToEvenAndBeyondTheListRingTheBell) {
  Database(5);
  // 2.5 shows item 2; 3.5 shows item 4; 5.4 rings; a word is asked again.
  fake.line->TypeAnswers({"2.5", "Q", "3.5", "Q", "5.4", "x", "Q"});
  ListAllCommand(fake.call);
  const std::string& sent = fake.line->sent();
  // The first Q leaves the item and brings the list prompt back, where 3.5 is then typed.
  EXPECT_NE(std::string::npos, sent.find("List? 2.5\fNELK v5.0\n\r\n\rP13 ITEM2.TXT"));
  EXPECT_NE(std::string::npos, sent.find("List? 3.5\fNELK v5.0\n\r\n\rP13 ITEM4.TXT"));
  // 5.4 would round to item 5, which exists, yet it rings: the number is held against the list's
  // end before rounding. A word gets a new prompt without the bell.
  EXPECT_NE(std::string::npos, sent.find("List? 5.4\a\n\rList? x\n\rList? Q"));
}

TEST_F(ResultListTest, GoToNumberAsksUntilItFitsTheList) {
  Database(45);
  fake.line->TypeAnswers({"J", "99", "30", "Q"});
  ListAllCommand(fake.call);
  // A jump makes its number the first of the page without lining up on steps of 20; 30 plus 19
  // passes the end, so the page stops at 45.
  const std::vector<std::pair<int, int>> expected = {{1, 20}, {30, 45}};
  EXPECT_EQ(expected, Pages());
  EXPECT_NE(std::string::npos, fake.line->sent().find("Number? 99\n\rNumber? 30\n\r"));
}

TEST_F(ResultListTest, StopKeyEndsThePageWithoutTheEndNotice) {
  Database(5);
  fake.line->Type("\x18");  // ^X waiting when the page is drawn
  fake.line->TypeAnswers({"Q"});
  ListAllCommand(fake.call);
  const std::string& sent = fake.line->sent();
  // The stop takes effect only after the first item is sent, so item 1 still shows before the
  // prompt.
  EXPECT_NE(std::string::npos, sent.find(" 1. Title 1\n\r\n\rList?"));
  EXPECT_EQ(std::string::npos, sent.find("End of list"));
}

TEST_F(ResultListTest, LogOffFromTheList) {
  Database(3);
  fake.line->TypeAnswers({"G", "Y"});
  // Logging off ends the door from inside the command; RunDoorStep then gives a value, and gives
  // none when the step simply returns.
  const auto end = RunDoorStep([&] { ListAllCommand(fake.call); });
  ASSERT_TRUE(end);
  EXPECT_EQ(std::vector<std::string>{"* OFFLINE *"}, fake.LogTexts());
}

TEST_F(ResultListTest, HitsQuestionShowsTheListOnEnterAndDeclinesOnItsSecondKey) {
  Database(3);
  fake.call.prompts[3] = "found. List?";
  fake.call.prompts[4] = "YN";
  fake.call.prompts[24] = "Matches";
  // Hits are item numbers counted from 1, here the first and third items.
  fake.call.hits = {1, 3};
  bool showAreaList = false;
  fake.line->TypeAnswers({"X", "N"});
  HitsQuestion(fake.call, showAreaList);
  EXPECT_TRUE(showAreaList);
  // The refused answer is erased before the next one: the question stays readable.
  EXPECT_EQ("\n\r 2 found. List? X\b \bN", fake.line->sent());
  showAreaList = false;
  fake.line->ClearSent();
  // Enter counts as yes here, and Q then leaves the list it opened.
  fake.line->TypeAnswers({"", "Q"});
  HitsQuestion(fake.call, showAreaList);
  EXPECT_FALSE(showAreaList);
  EXPECT_NE(std::string::npos, fake.line->sent().find("\fMatches 2"));
  // The list numbers its own rows: item 3 is the second hit and so stands as number 2.
  EXPECT_NE(std::string::npos, fake.line->sent().find(" 2. Title 3"));
}

TEST(NameOfKey, WithoutLetterAndExtension) {
  EXPECT_EQ("LETTERS", NameOfKey("BLETTERS.TXT ", true));
  EXPECT_EQ("LETTERS", NameOfKey("LETTERS.TXT  ", false));
  // Nothing is left between the set letter and the extension, and the result is an empty name.
  EXPECT_EQ("", NameOfKey("B.TXT", true));
  EXPECT_EQ("", NameOfKey(".TX", false));
}

TEST_F(ResultListTest, OpenByNameFindsTheFirstEightCharactersExactly) {
  fake.dir.Write("DIR.FIL", "C:\\X\r\n");
  // The items have no text files, so each one found leaves a missing-file line in the log, which
  // shows which names matched.
  testing::WriteDatabase(fake.dir, {{"BLETTERS.TXT", "K", "Letters", {}, "L.TXT", false},
                                    {"BCATALOGS.TXT", "K", "Catalogs", {}, "C.TXT", false}});
  testing::LoadDatabase(fake);
  // The viewer's missing-file notice takes one answer of its own.
  fake.line->TypeAnswers({"LETTERS", "", "CATALOGSXYZ", "", "LETTERS ", ""}, 3.0);
  OpenByNameCommand(fake.call);
  const std::vector<std::string> log = fake.LogTexts();
  // Found items are looked for at their paths; the name with a blank is not found.
  const std::vector<std::string> expected = {"File not found: C:\\X\\LETTERS.TXT",
                                             "File not found: C:\\X\\CATALOGS.TXT"};
  EXPECT_EQ(expected, log);
  // The blank typed after the name counts in the comparison, so LETTERS with a blank gets the
  // not-found prompt.
  EXPECT_NE(std::string::npos, fake.line->sent().find("P29 LETTERS \n\rP30"));
}

}  // namespace
}  // namespace nelk
