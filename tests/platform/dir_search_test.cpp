// Tests of the directory search: items by extension, links in and out of the library, DOS names.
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

// Checks what SearchDirectory reports for directories on disk: the files to use as items, links
// that lead out of the library, entries that are not regular files, and names that do not fit DOS.
// The fixture makes the scratch directory the root of drive C; a test creates its entries there
// first, then searches by DOS path and compares the lists. Search makes the searched directory the
// whole library, so a test of links between directories builds its own. The table of DOS names at
// the end needs no files.
class DirSearchTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    SetDrive('C', "");
    MakeDir("items");
  }
  // The directory searched as the library's only directory.
  DirSearchResult Search(std::string_view directory, std::string_view extension = "TXT") const {
    // The library is built anew at each call, after the test has made its directories. It holds
    // this directory alone, so a link to a file in another one counts as stray here.
    return SearchDirectory(drives_, LibraryOfDirectories(drives_, {std::string(directory)}),
                           directory, extension);
  }
  // The DOS names found.
  Names NamesIn(std::string_view directory, std::string_view extension = "TXT") const {
    // Only the files' names come back; a test that must tell a misfit from a stray link calls
    // Search instead.
    Names names;
    for (const FoundFile& file : Search(directory, extension).files) names.push_back(file.name);
    return names;
  }
  DosDrives drives_;
};

TEST_F(DirSearchTest, FindsOrdinaryFilesOfTheExtensionInTheOrderOfTheirCapitals) {
  // The extension must match as a whole, whatever its case: I.TXTX and J.TX miss it, TXT has no
  // dot, and the extension of K.TXT.BAK is BAK.
  for (const char* name : {"b.txt", "A.TXT", "c.Txt", "_X.TXT", "ABCDEFGH.TXT", "\x84.TXT",
                           "I.TXTX", "J.TX", "TXT", "K.TXT.BAK", "L.SDA", ".HIDDEN.TXT"}) {
    MakeFile(std::string("items/") + name, "k\r\n");
  }
  // D.TXT and F.TXT have the right extension, so only their types, a directory and a FIFO, keep
  // them out of the files.
  MakeDir("items/D.TXT");
  ASSERT_EQ(mkfifo(Path("items/F.TXT").c_str(), 0644), 0);
  // H.txt leads to a regular file beside it and is an item; G.TXT leads nowhere and E.TXT to a
  // directory, so both are stray.
  ASSERT_EQ(symlink(Path("items/A.TXT").c_str(), Path("items/H.txt").c_str()), 0);
  ASSERT_EQ(symlink(Path("items/none").c_str(), Path("items/G.TXT").c_str()), 0);
  ASSERT_EQ(symlink(Path("items/D.TXT").c_str(), Path("items/E.TXT").c_str()), 0);

  const DirSearchResult found = Search("\\ITEMS\\");
  std::vector<std::pair<std::string, std::string>> files;
  for (const FoundFile& file : found.files) files.emplace_back(file.name, file.hostName);
  // The order is that of the capitalised bytes taken as unsigned: "_" (0x5F) follows "Z" (0x5A),
  // and 0x84 comes last, where a signed comparison would put it first.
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
  EXPECT_EQ(found.strayLinks, (Names{"E.TXT", "G.TXT"}));
  EXPECT_EQ(found.notRegular, (Names{"D.TXT", "F.TXT"}));  // the hidden file is not named
  EXPECT_EQ(NamesIn("C:\\items", "sda"), Names{"L.SDA"});
}

// A link is an item when its target is a regular file directly in a
// directory of the library, this one or another; every other link is named
// apart, and a FIFO, a device or a socket is no item at all.
TEST_F(DirSearchTest, LinksOutOfTheLibraryComeApart) {
  MakeFile("items/Plain.txt", "k\r\n");
  MakeFile("more/Shared.txt", "k\r\n");
  // This file lies one level below a library directory, not directly in it, so the link to it is
  // stray.
  MakeFile("more/deeper/Deep.txt", "k\r\n");
  MakeFile("outside/shadow", "root:x:0:0\r\n");
  MakeFile("MENU_A.ANS", "menu\r\n");
  MakeFifo("items/Fifo.txt");
  MakeLink(Path("more/Shared.txt"), "items/Shared.txt");
  // A relative target is resolved from the link's own directory, so this one stays within items.
  MakeLink("Plain.txt", "items/Again.txt");
  MakeLink(Path("outside/shadow"), "items/shadow.txt");
  MakeLink("/dev/zero", "items/Zero.txt");
  MakeLink(Path("more/deeper/Deep.txt"), "items/Deep.txt");
  MakeLink(Path("items/Fifo.txt"), "items/ToFifo.txt");
  MakeLink(Path("MENU_A.ANS"), "items/Menu.txt");
  const ItemLibrary library = LibraryOfDirectories(drives_, {"\\ITEMS\\", "\\MORE"});
  const DirSearchResult found = SearchDirectory(drives_, library, "\\items\\", "TXT");
  Names names;
  for (const FoundFile& file : found.files) names.push_back(file.name);
  EXPECT_EQ(names, (Names{"AGAIN.TXT", "PLAIN.TXT", "SHARED.TXT"}));
  // Stray links keep their host spelling but sort without regard to case: in plain byte order
  // shadow.txt would come after Zero.txt.
  EXPECT_EQ(found.strayLinks,
            (Names{"Deep.txt", "Menu.txt", "shadow.txt", "ToFifo.txt", "Zero.txt"}));
  EXPECT_TRUE(found.misfits.empty());
  EXPECT_EQ(found.notRegular, Names{"Fifo.txt"});
}

TEST_F(DirSearchTest, NamesTheIndexCannotHoldComeApart) {
  // Apart from OK.TXT each name breaks a rule: nine characters before the dot, a second dot, or a
  // space, "+", backslash, ";" or control character.
  for (const char* name : {"LONGNAME9.TXT", "A.B.TXT", "My File.txt", "x+y.txt", "ab\\c.txt",
                           "OK.TXT", "semi;.txt", "tab\t.txt"}) {
    MakeFile(std::string("items/") + name, "k\r\n");
  }
  const DirSearchResult found = Search("\\items\\");
  // An assertion, not an expectation, since the next line reads the first element.
  ASSERT_EQ(found.files.size(), 1u);
  EXPECT_EQ(found.files[0].name, "OK.TXT");
  EXPECT_EQ(found.misfits, (Names{"A.B.TXT", "ab\\c.txt", "LONGNAME9.TXT", "My File.txt",
                                  "semi;.txt", "tab\t.txt", "x+y.txt"}));
}

TEST_F(DirSearchTest, NamesAlikeButForCaseGiveTheFileTheDosNameOpens) {
  // The name written in capitals wins over dup.txt. Neither of the next pair is in capitals, and
  // Two.txt is the one expected to win.
  MakeFile("items/dup.txt", "");
  MakeFile("items/DUP.TXT", "");
  MakeFile("items/two.TXT", "");
  MakeFile("items/Two.txt", "");
  // A directory can take the DOS name too: DIR.TXT leads to Dir.txt, so the file dir.TXT cannot be
  // reached by it and is a misfit.
  MakeDir("items/Dir.txt");
  MakeFile("items/dir.TXT", "");
  const DirSearchResult found = Search("\\items\\");
  ASSERT_EQ(found.files.size(), 2u);
  EXPECT_EQ(found.misfits, (Names{"dir.TXT", "dup.txt", "two.TXT"}));
  for (const FoundFile& file : found.files) {
    // The search and the path lookup must choose the same host file, or an item would be listed
    // from one file and read from another.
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
    // An expectation lets the test go on after a failure, so the mode is still put back below.
    EXPECT_TRUE(NamesIn("\\items\\").empty());
    ASSERT_EQ(chmod(Path("items").c_str(), 0755), 0);
  }
}

TEST_F(DirSearchTest, AnEmptyPathIsTheCurrentDirectory) {
  MakeFile("items/here.txt", "");
  // here.txt is only in items, so a search of the drive's root would find nothing.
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
  // The part before the dot needs one to eight characters, the extension at most three: "A."
  // passes, ".TXT" does not. Bytes from 0x80 up pass as code-page letters; 0x01 and 0x7F fail.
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
