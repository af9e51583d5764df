// Tests of the library: which paths lie directly in its directories, as given and as resolved.
#include "platform/item_library.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "drive_scratch_test.h"

namespace nelk {
namespace {

// Directory one, and directory real reached through the link alias.
class ItemLibraryTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    MakeDir("one/sub");
    MakeDir("real");
    MakeLink(Path("real"), "alias");
  }
};

TEST_F(ItemLibraryTest, HoldsWhatLiesDirectlyInAResolvedDirectory) {
  const ItemLibrary library({Path("one"), Path("alias"), Path("missing")});
  struct Case {
    std::string path;
    bool held;
  };
  const Case kCases[] = {
      {Path("one/ITEM.TXT"), true},
      {Path("real/ITEM.TXT"), true},       // the directory a link of the library leads to
      {Path("alias/ITEM.TXT"), false},     // not a resolved path
      {Path("one/sub/ITEM.TXT"), false},   // below a directory, not in it
      {Path("one"), false},                // the directory itself lies in its parent
      {Path("ITEM.TXT"), false},
      {Path("missing/ITEM.TXT"), false},   // a directory that cannot be resolved holds nothing
      {"ITEM.TXT", false},
      {"/ITEM.TXT", false},
      {"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(library.HoldsResolved(c.path), c.held) << c.path;
}

TEST_F(ItemLibraryTest, GivenDirectoriesAreComparedAsGiven) {
  const ItemLibrary library({Path("one") + "/", Path("alias"), Path("missing")});
  struct Case {
    std::string directory;
    bool given;
  };
  const Case kCases[] = {
      {Path("one"), true},     {Path("one") + "/", true}, {Path("one") + "//", true},
      {Path("alias"), true},   {Path("real"), false},     {Path("one/sub"), false},
      {Path("missing"), false}, {"", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(library.IsGivenDirectory(c.directory), c.given) << c.directory;
  }
  EXPECT_FALSE(ItemLibrary().IsGivenDirectory(Path("one")));
  EXPECT_FALSE(ItemLibrary().HoldsResolved(Path("one/ITEM.TXT")));
}

TEST_F(ItemLibraryTest, TheEmptyPathIsTheCurrentDirectory) {
  ChangeTo("one");
  const ItemLibrary library({""});
  EXPECT_TRUE(library.IsGivenDirectory(""));
  EXPECT_TRUE(library.HoldsResolved(Path("one/ITEM.TXT")));
  EXPECT_FALSE(library.HoldsResolved(Path("real/ITEM.TXT")));
}

TEST_F(ItemLibraryTest, DosDirectoriesAreFoundWhateverTheCase) {
  SetDrive('C', "");
  const ItemLibrary library = LibraryOfDirectories(DosDrives{}, {"C:\\ONE\\", "\\ALIAS"});
  EXPECT_TRUE(library.IsGivenDirectory(Path("one")));
  EXPECT_TRUE(library.HoldsResolved(Path("one/X.TXT")));
  EXPECT_TRUE(library.HoldsResolved(Path("real/X.TXT")));
}

TEST(HostDirectoryOfTest, IsThePartUpToTheLastSlash) {
  struct Case {
    const char* path;
    const char* directory;
  };
  const Case kCases[] = {
      {"/a/b/c.txt", "/a/b"}, {"/c.txt", "/"}, {"c.txt", ""}, {"a/c.txt", "a"}, {"", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(HostDirectoryOf(c.path), c.directory) << c.path;
}

TEST_F(ItemLibraryTest, ResolvingFollowsEveryLinkOrSaysWhyNot) {
  MakeFile("real/ITEM.TXT", "x");
  MakeLink("../alias/ITEM.TXT", "one/LINK.TXT");
  MakeLink(Path("none"), "one/NOWHERE.TXT");
  EXPECT_EQ(ResolvedHostPath(Path("one/LINK.TXT")), Path("real/ITEM.TXT"));
  errno = 0;
  EXPECT_EQ(ResolvedHostPath(Path("one/NOWHERE.TXT")), std::nullopt);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace nelk
