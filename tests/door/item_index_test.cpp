// The index in the door: DIR.FIL, the keywords with their running count, item paths.
#include "door/item_index.h"

#include <gtest/gtest.h>

#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "fakes/item_database.h"

namespace nelk {
namespace {

using testing::FakeCall;
using testing::RunDoorStep;
using testing::TestItem;
using testing::TextFile;

// Writes small index files and directory lists into a fake directory and checks what the door
// makes of them: directory entries, keywords with the count shown to the caller, and item paths.
// The steps share the state of one FakeCall. LoadDirectoryList fills its directories and
// LoadItemIndex its index; ResolveItemPath goes by the directories, so the list has to be loaded
// before a key is resolved. Records supplies n encoded records in a row, named I1.TXT, I2.TXT and
// so on.
std::string Records(int n) {
  std::string base;
  for (int i = 1; i <= n; ++i) base += EncodeRecord({"I" + std::to_string(i) + ".TXT", "kw", "t"});
  return base;
}

class ItemIndexTest : public ::testing::Test {
 protected:
  // With a caller on port 1, counts and error texts can be read back from fake.line.
  void SetUp() override { fake.Connect(1); }
  FakeCall fake;
};

TEST_F(ItemIndexTest, DirectoryListTakesDirectoryLinesOnlyAndAtMost49) {
  // The first three lines give no entry. In the others the path ends at the first blank or
  // semicolon and gets a closing backslash, and a semicolon also cuts off the description.
  fake.dir.Write("DIR.FIL", TextFile({"", "; comment", "   ",
                                      "C:\\TEXT\\GAMES  Games and puzzles ; note",
                                      "D:\\LETTERS;comment with blanks"}));
  LoadDirectoryList(fake.call);
  ASSERT_TRUE(fake.call.directories.present);
  ASSERT_EQ(2u, fake.call.directories.count());
  EXPECT_EQ("C:\\TEXT\\GAMES\\", fake.call.directories.entries[0].path);
  EXPECT_EQ("Games and puzzles", fake.call.directories.entries[0].description);
  EXPECT_EQ("D:\\LETTERS\\", fake.call.directories.entries[1].path);
  EXPECT_EQ("", fake.call.directories.entries[1].description);

  std::vector<std::string> sixty;
  for (int i = 1; i <= 60; ++i) sixty.push_back("C:\\D" + std::to_string(i));
  fake.dir.Write("DIR.FIL", TextFile(sixty));
  LoadDirectoryList(fake.call);
  EXPECT_EQ(49u, fake.call.directories.count());
  // A second load replaces the first list. Had the two old entries stayed, the 49th would be D47.
  EXPECT_EQ("C:\\D49\\", fake.call.directories.entries.back().path);
}

TEST_F(ItemIndexTest, NoDirFileMeansPlainNames) {
  LoadDirectoryList(fake.call);
  EXPECT_FALSE(fake.call.directories.present);
  // Without DIR.FIL the key is the whole file name; no leading letter is split off as the sign of
  // a directory.
  EXPECT_EQ("LETTERS.TXT", ResolveItemPath(fake.call, "LETTERS.TXT"));
  fake.call.state.indexDirectory = "C:\\DATA\\";
  EXPECT_EQ("C:\\DATA\\LETTERS.TXT", ResolveItemPath(fake.call, "LETTERS.TXT"));
}

TEST_F(ItemIndexTest, KeywordsAreLoadedWithARunningCount) {
  // The count is sent at each multiple of 25 and once more as the total, so 25 records show it
  // twice and 24 only once. The last case, fewer records than the one before, shows that each load
  // starts afresh.
  const struct {
    int records;
    size_t loaded;
    std::string sent;
  } kCases[] = {
      {0, 0, "\rITEMS: 0\n\r"},
      {24, 24, "\rITEMS: 24\n\r"},  // only counts that were loaded
      {25, 25, "\rITEMS: 25\rITEMS: 25\n\r"},
      {3, 3, "\rITEMS: 3\n\r"},
  };
  for (const auto& c : kCases) {
    fake.line->ClearSent();
    fake.dir.Write("BASE.FIL", Records(c.records));
    LoadItemIndex(fake.call);
    EXPECT_EQ(c.loaded, fake.call.index.itemCount());
    EXPECT_EQ(c.sent, fake.line->sent());
  }
}

TEST_F(ItemIndexTest, AtMost1104ItemsAreLoaded) {
  fake.dir.Write("BASE.FIL", Records(1200) + "partial record");
  LoadItemIndex(fake.call);
  EXPECT_EQ(1104u, fake.call.index.itemCount());
  const std::string& sent = fake.line->sent();
  // 1100 is the last multiple of 25 within the limit of 1104, so the total follows it directly.
  EXPECT_NE(std::string::npos, sent.find("\rITEMS: 1100\rITEMS: 1104\n\r"));
  EXPECT_EQ(std::string::npos, sent.find("ITEMS: 1125"));
  // Later records are not reached, and record 1104 is read like any other.
  EXPECT_EQ("I1104.TXT    ", ReadIndexRecord(fake.call, 1104).key);
}

TEST_F(ItemIndexTest, KeywordsAreTrimmedAndCapitalised) {
  // The code page's small letters are folded to their capitals as a to z are.
  testing::WriteDatabase(fake.dir, {{"A.TXT", "bread,Butter\x84\x81\xc8", "t", {}, "A.TXT", false}});
  LoadItemIndex(fake.call);
  // \x84 becomes \x8e and \x81 becomes \x9a, while \xc8 stays as it is; the comma between the
  // keywords is kept.
  EXPECT_EQ("BREAD,BUTTER\x8e\x9a\xc8", fake.call.index.keywords[0]);
}

TEST_F(ItemIndexTest, MissingIndexEndsTheDoor) {
  fake.call.state.indexPath = "NOWHERE\\BASE.FIL";
  const auto end = RunDoorStep([&] { LoadItemIndex(fake.call); });
  ASSERT_TRUE(end);
  EXPECT_EQ(kExitFatal, end->status);
  // The caller gets the message after a line break, the log gets the same text without one.
  EXPECT_EQ("\n\rNO OR BAD FILE NOWHERE\\BASE.FIL, Program aborted", fake.line->sent());
  EXPECT_EQ(std::vector<std::string>{"NO OR BAD FILE NOWHERE\\BASE.FIL, Program aborted"},
            fake.LogTexts());
}

TEST_F(ItemIndexTest, ALetterNamingNoDirectoryIsAMismatch) {
  fake.dir.Write("DIR.FIL", TextFile({"C:\\ONE", "C:\\TWO"}));
  LoadDirectoryList(fake.call);
  // Letters count from B: C names the second directory, and B.TXT is left as the file name. In the
  // loop below, A lies before the first directory and D would be the third of two.
  EXPECT_EQ("C:\\TWO\\B.TXT", ResolveItemPath(fake.call, "CB.TXT"));
  for (const char* key : {"AX.TXT", "DX.TXT"}) {
    fake.console->ClearScreen();
    // Even on a mismatch the letter is taken off, and the bare name comes back without a
    // directory.
    EXPECT_EQ("X.TXT", ResolveItemPath(fake.call, key));
    EXPECT_EQ("\n\rERROR: File BASE.FIL not compatible with file DIR.FIL\r\n"
              "\n\rRun NELKKEY or delete file DIR.FIL\r\n",
              fake.console->screen());
  }
  // The caller is told nothing of the mismatch; it shows on the console and in the log only.
  EXPECT_EQ("", fake.line->sent());
  const std::vector<std::string> pair = {"ERROR: FILE BASE.FIL DOES NOT MATCH FILE DIR.FIL",
                                         "       RUN NELKKEY OR DELETE FILE DIR.FIL, SEE MANUAL"};
  // Two bad keys log the pair of lines twice: a repeated mismatch is not held back.
  std::vector<std::string> twice = pair;
  twice.insert(twice.end(), pair.begin(), pair.end());
  EXPECT_EQ(twice, fake.LogTexts());
}

}  // namespace
}  // namespace nelk
