// Searching the items: words, keyword and full-text matching, stop keys, the find command.
#include "door/find_command.h"

#include <gtest/gtest.h>

#include "door/search_words.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "fakes/item_database.h"

namespace nelk {
namespace {

using testing::FakeCall;
using testing::PromptLines;
using testing::TestItem;
using testing::TextFile;

TEST(SplitSearchWords, AtMostFiveWordsOfTwoOrMoreCharacters) {
  using Words = std::vector<std::string>;
  EXPECT_EQ((Words{"DOS", "SHELL", "LIST", "COPY", "EDIT"}),
            SplitSearchWords("DOS X SHELL LIST COPY EDIT MOVE"));
  EXPECT_EQ((Words{"AB", "CD"}), SplitSearchWords("  AB   CD  "));
  EXPECT_EQ(Words{}, SplitSearchWords("A "));
  EXPECT_EQ((Words{"D,BU"}), SplitSearchWords("D,BU"));
}

TEST(HoldsAllWords, EveryWordAsASubstring) {
  EXPECT_TRUE(HoldsAllWords("BREAD,BUTTER", {"BREAD", "BUTTER"}));
  EXPECT_TRUE(HoldsAllWords("BREAD,BUTTER", {"D,BU"}));
  EXPECT_TRUE(HoldsAllWords("EDUCATION", {"CAT"}));
  EXPECT_FALSE(HoldsAllWords("BREAD", {"BREAD", "JAM"}));
  EXPECT_TRUE(HoldsAllWords("ANYTHING", {}));
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Connect(1);
    fake.call.state.displayMode = "ANS";
    fake.call.screenMode = "ANS";
    fake.call.state.promptStart = "\r\x1b[K";
    fake.call.state.setLetter = "A";
    testing::SetPromptLines(fake.call.prompts, {{3, "hits, list?"}, {4, "YN"}, {10, "NPQGJ"}});
    testing::WriteDatabase(
        fake.dir,
        {{"BREAD.TXT", "BREAD,BUTTER", "Bread", {"a shell here", "and a list there"}, "BREAD.TXT"},
         {"DOS.TXT", "DOS", "Dos", {"the Shell List on one line"}, "DOS.TXT"},
         {"GONE.TXT", "NONE", "Gone", {}, "GONE.TXT", false},
         {"EDU.TXT", "EDUCATION", "Edu", {"SHELL LIST"}, "EDU.TXT"}});
    testing::LoadDatabase(fake);
  }
  FakeCall fake;
};

TEST_F(SearchTest, KeywordSearchNeedsEveryWordInTheKeywords) {
  SearchItems(fake.call, FindMode::kKeywordsOnly, "BREAD BUTTER");
  EXPECT_EQ(std::vector<size_t>{1}, fake.call.hits);
  SearchItems(fake.call, FindMode::kKeywordsOnly, "CAT");
  EXPECT_EQ(std::vector<size_t>{4}, fake.call.hits);
  SearchItems(fake.call, FindMode::kKeywordsOnly, "A ");
  EXPECT_EQ((std::vector<size_t>{1, 2, 3, 4}), fake.call.hits);
  EXPECT_EQ("", fake.line->sent());  // no disk, nothing sent
}

TEST_F(SearchTest, FullTextNeedsOneLineWithEveryWordAndLogsMissingFiles) {
  SearchItems(fake.call, FindMode::kFullText, "SHELL LIST");
  EXPECT_EQ((std::vector<size_t>{2, 4}), fake.call.hits);
  EXPECT_EQ(std::vector<std::string>{"Scan: File 'GONE.TXT' not found, run NELKKEY.EXE"},
            fake.LogTexts());
  // The keyword and title lines are read like the others.
  SearchItems(fake.call, FindMode::kFullText, "BUTTER");
  EXPECT_EQ(std::vector<size_t>{1}, fake.call.hits);
}

TEST_F(SearchTest, StopKeyEndsTheFullTextSearchAfterTheItemBeingScanned) {
  // The stop key waits before item 2 is scanned; item 2 matched but is not kept.
  fake.line->Type("\x1b");
  SearchItems(fake.call, FindMode::kFullText, "SHELL LIST");
  EXPECT_TRUE(fake.call.hits.empty());
  EXPECT_NE(std::string::npos, fake.line->sent().find("P35"));
}

TEST_F(SearchTest, FindCommandAsksUntilAnEmptyAnswer) {
  fake.dir.Write("AREAS_A.TXT", TextFile({"\x1b[1mOur areas", "two"}));
  fake.line->TypeAnswers({"X", "ZZZ", "BREAD", "N", ""}, 3.0);
  FindCommand(fake.call, FindMode::kKeywordsOnly);
  const std::string& sent = fake.line->sent();
  // The area list first, then: too short, nothing found, one hit declined
  // (the area list again), and the empty answer ends the command.
  const size_t area = sent.find("\f\x1b[1mOur areas\n\rtwo\n\r\n\r\n\r");
  EXPECT_EQ(0u, area);
  EXPECT_NE(std::string::npos, sent.find("P27 X\r\x1b[KP28"));
  EXPECT_NE(std::string::npos, sent.find("P27 ZZZ\r\x1b[KP7"));
  EXPECT_NE(std::string::npos, sent.find("P27 BREAD\r\x1b[K 1 hits, list? N\f\x1b[1mOur areas"));
  EXPECT_TRUE(fake.call.state.showMenu);
}

TEST_F(SearchTest, FullTextCommandNeverShowsTheAreaList) {
  fake.dir.Write("AREAS_A.TXT", TextFile({"Our areas"}));
  fake.line->TypeAnswers({""});
  FindCommand(fake.call, FindMode::kFullText);
  EXPECT_EQ("\r\x1b[KP33 ", fake.line->sent());
}

TEST_F(SearchTest, WithoutAnAreaFileAShortAnswerLeavesOnlyThePromptToRedraw) {
  fake.line->TypeAnswers({"X", ""}, 3.0);
  FindCommand(fake.call, FindMode::kKeywordsOnly);
  EXPECT_FALSE(fake.call.state.showMenu);
}

}  // namespace
}  // namespace nelk
