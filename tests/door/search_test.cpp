// Searching the items: words, keyword and full-text matching, stop keys, the find command.
#include "door/find_command.h"

#include <gtest/gtest.h>

#include "door/search_words.h"
#include "door/viewer_words.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "fakes/item_database.h"
#include "support/scratch_dir.h"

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

TEST(SearchFolding, CodePageCapitalsFindWhatTheirSmallLettersFind) {
  FakeCall fake;
  fake.Connect(1);
  // Keywords as the builder stores them (a to z in capitals only), a text in
  // small letters; the caller types the word in small letters or in capitals.
  testing::WriteDatabase(fake.dir, {{"TALE.TXT", "M\x84RCHEN", "Tale", {"ein m\x84rchen \x81" "ber b\x84ren"},
                                     "TALE.TXT"}});
  testing::LoadDatabase(fake);
  for (const char* const typed : {"M\x84RCHEN", "M\x8eRCHEN"}) {
    SCOPED_TRACE(typed);
    SearchItems(fake.call, FindMode::kKeywordsOnly, typed);
    EXPECT_EQ(std::vector<size_t>{1}, fake.call.hits);
  }
  for (const char* const typed : {"\x9a" "BER B\x8eREN", "\x81" "BER B\x84REN"}) {
    SCOPED_TRACE(typed);
    SearchItems(fake.call, FindMode::kFullText, typed);
    EXPECT_EQ(std::vector<size_t>{1}, fake.call.hits);
  }
}

// Without DIR.FIL the index directory is the library. DOS.TXT, which holds
// the words, is replaced after indexing by what an uploader could put
// there: only a link to another item of the directory is scanned (and
// matches as that item does); the rest is not there, as a missing file is.
TEST_F(SearchTest, FullTextScansOnlyRegularFilesOfTheLibrary) {
  const ScratchDir outside;
  outside.WriteFile("shadow", "root\r\nsecret\r\nthe shell list secret\r\n");
  fake.dir.Write("sub/DEEP.TXT", "deep\r\ndeep\r\nshell list\r\n");
  struct Case {
    const char* what;
    std::string target;  // empty: a FIFO
    bool scanned;
  };
  const Case kCases[] = {
      {"a FIFO", "", false},
      {"a link to a device", "/dev/zero", false},
      {"a link out of the library", outside.PathOf("shadow"), false},
      {"a link below the library", fake.dir.PathOf("sub/DEEP.TXT"), false},
      {"a link to another item", "EDU.TXT", true},
  };
  const std::string kGone = "Scan: File 'GONE.TXT' not found, run NELKKEY.EXE";
  const std::string kDos = "Scan: File 'DOS.TXT' not found, run NELKKEY.EXE";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.target.empty()) {
      fake.dir.MakeFifo("DOS.TXT");
    } else {
      fake.dir.MakeLink(c.target, "DOS.TXT");
    }
    const size_t logged = fake.LogTexts().size();
    SearchItems(fake.call, FindMode::kFullText, "SHELL LIST");
    const std::vector<size_t> hits = c.scanned ? std::vector<size_t>{2, 4} : std::vector<size_t>{4};
    EXPECT_EQ(hits, fake.call.hits);
    const std::vector<std::string> missing =
        c.scanned ? std::vector<std::string>{kGone} : std::vector<std::string>{kDos, kGone};
    const std::vector<std::string> log = fake.LogTexts();
    const std::vector<std::string> logNow(log.begin() + static_cast<long>(logged), log.end());
    EXPECT_EQ(missing, logNow);
  }
}

// The viewer's words are the search's, as it takes them, with the rule of
// its mode; the next search replaces them, hits or none.
TEST_F(SearchTest, ASearchGivesTheViewerItsWords) {
  using Words = std::vector<std::string>;
  SearchItems(fake.call, FindMode::kFullText, "SHELL X LIST");
  EXPECT_EQ((Words{"SHELL", "LIST"}), fake.call.viewerWords.words);
  EXPECT_EQ(HitRule::kAllOnOneLine, fake.call.viewerWords.rule);
  SearchItems(fake.call, FindMode::kKeywordsOnly, "M\x84RCHEN NOWHERE");
  EXPECT_TRUE(fake.call.hits.empty());
  EXPECT_EQ((Words{"M\x8eRCHEN", "NOWHERE"}), fake.call.viewerWords.words);
  EXPECT_EQ(HitRule::kAnyWord, fake.call.viewerWords.rule);
}

TEST_F(SearchTest, StopKeyEndsTheFullTextSearchAfterTheItemBeingScanned) {
  // The stop key (^X: an ESC would wait for the rest of a sequence) waits
  // before item 2 is scanned; item 2 matched but is not kept.
  fake.line->Type("\x18");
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
