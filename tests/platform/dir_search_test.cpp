// Tests of the directory search: ordinary files by extension, DOS names in capitals and their order.
#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "drive_scratch_test.h"

namespace nelk {
namespace {

using Names = std::vector<std::string>;

class DirSearchTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    SetDrive('C', "");
    MakeDir("items");
  }
  DirSearchResult Search(std::string_view directory, std::string_view extension = "TXT") const {
    return SearchDirectory(drives_, directory, extension);
  }
  // The DOS names found.
  Names NamesIn(std::string_view directory, std::string_view extension = "TXT") const {
    Names names;
    for (const FoundFile& file : Search(directory, extension).files) names.push_back(file.name);
    return names;
  }
  DosDrives drives_;
};

TEST_F(DirSearchTest, FindsOrdinaryFilesOfTheExtensionInTheOrderOfTheirCapitals) {
  for (const char* name : {"b.txt", "A.TXT", "c.Txt", "_X.TXT", "ABCDEFGH.TXT", "\x84.TXT",
                           "I.TXTX", "J.TX", "TXT", "K.TXT.BAK", "L.SDA", ".HIDDEN.TXT"}) {
    MakeFile(std::string("items/") + name, "k\r\n");
  }
  MakeDir("items/D.TXT");
  ASSERT_EQ(mkfifo(Path("items/F.TXT").c_str(), 0644), 0);
  ASSERT_EQ(symlink(Path("items/A.TXT").c_str(), Path("items/H.txt").c_str()), 0);
  ASSERT_EQ(symlink(Path("items/none").c_str(), Path("items/G.TXT").c_str()), 0);
  ASSERT_EQ(symlink(Path("items/D.TXT").c_str(), Path("items/E.TXT").c_str()), 0);

  const DirSearchResult found = Search("\\ITEMS\\");
  std::vector<std::pair<std::string, std::string>> files;
  for (const FoundFile& file : found.files) files.emplace_back(file.name, file.hostName);
  EXPECT_EQ(files, (std::vector<std::pair<std::string, std::string>>{
                       {"A.TXT", "A.TXT"},
                       {"ABCDEFGH.TXT", "ABCDEFGH.TXT"},
                       {"B.TXT", "b.txt"},
                       {"C.TXT", "c.Txt"},
                       {"H.TXT", "H.txt"},
                       {"_X.TXT", "_X.TXT"},
                       {"\x84.TXT", "\x84.TXT"},
                   }));
  EXPECT_TRUE(found.misfits.empty());
  EXPECT_EQ(NamesIn("C:\\items", "sda"), Names{"L.SDA"});
}

TEST_F(DirSearchTest, NamesTheIndexCannotHoldComeApart) {
  for (const char* name : {"LONGNAME9.TXT", "A.B.TXT", "My File.txt", "x+y.txt", "ab\\c.txt",
                           "OK.TXT", "semi;.txt", "tab\t.txt"}) {
    MakeFile(std::string("items/") + name, "k\r\n");
  }
  const DirSearchResult found = Search("\\items\\");
  ASSERT_EQ(found.files.size(), 1u);
  EXPECT_EQ(found.files[0].name, "OK.TXT");
  EXPECT_EQ(found.misfits, (Names{"A.B.TXT", "ab\\c.txt", "LONGNAME9.TXT", "My File.txt",
                                  "semi;.txt", "tab\t.txt", "x+y.txt"}));
}

TEST_F(DirSearchTest, NamesAlikeButForCaseGiveTheFileTheDosNameOpens) {
  MakeFile("items/dup.txt", "");
  MakeFile("items/DUP.TXT", "");
  MakeFile("items/two.TXT", "");
  MakeFile("items/Two.txt", "");
  MakeDir("items/Dir.txt");
  MakeFile("items/dir.TXT", "");
  const DirSearchResult found = Search("\\items\\");
  ASSERT_EQ(found.files.size(), 2u);
  EXPECT_EQ(found.misfits, (Names{"dir.TXT", "dup.txt", "two.TXT"}));
  for (const FoundFile& file : found.files) {
    EXPECT_EQ(HostPath(drives_, "\\items\\" + file.name), Path("items/" + file.hostName));
  }
  EXPECT_EQ(found.files[0].name, "DUP.TXT");
  EXPECT_EQ(found.files[1].hostName, "Two.txt");
}

TEST_F(DirSearchTest, DirectoriesThatCannotBeSearchedGiveNothing) {
  MakeFile("items/A.TXT", "");
  MakeFile("plain.txt", "");
  for (const char* directory : {"\\missing\\", "\\plain.txt\\", "Q:\\items\\"}) {
    const DirSearchResult found = Search(directory);
    EXPECT_TRUE(found.files.empty() && found.misfits.empty()) << directory;
  }
  if (PermissionsApply()) {
    ASSERT_EQ(chmod(Path("items").c_str(), 0), 0);
    EXPECT_TRUE(NamesIn("\\items\\").empty());
    ASSERT_EQ(chmod(Path("items").c_str(), 0755), 0);
  }
}

TEST_F(DirSearchTest, AnEmptyPathIsTheCurrentDirectory) {
  MakeFile("items/here.txt", "");
  ChangeTo("items");
  EXPECT_EQ(NamesIn(""), Names{"HERE.TXT"});
}

TEST_F(DirSearchTest, OrdinaryFileExistsWhateverTheCase) {
  MakeFile("items/dir.fil", "");
  MakeDir("items/BASE.FIL");
  EXPECT_TRUE(OrdinaryFileExists(drives_, "\\ITEMS\\DIR.FIL"));
  EXPECT_FALSE(OrdinaryFileExists(drives_, "\\ITEMS\\BASE.FIL"));
  EXPECT_FALSE(OrdinaryFileExists(drives_, "\\ITEMS\\NONE.FIL"));
}

TEST(DosNameTest, HoldsAtMostEightDotThree) {
  struct Case {
    const char* name;
    bool dos;
  };
  const Case kCases[] = {
      {"A.TXT", true},         {"ABCDEFGH.TXT", true}, {"ABCDEFGHI.TXT", false},
      {"A", true},             {"A.", true},           {"A.TEXT", false},
      {".TXT", false},         {"A.B.TXT", false},     {"A B.TXT", false},
      {"A+B.TXT", false},      {"A\\B.TXT", false},    {"\x84\xe1.TXT", true},
      {"A\x7f.TXT", false},    {"A\x01.TXT", false},   {"A-B_C~1.T$T", true},
      {"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(IsDosName(c.name), c.dos) << c.name;
}

}  // namespace
}  // namespace nelk
