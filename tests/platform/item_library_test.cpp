// Tests of the library: which paths lie directly in its directories, as given and as resolved.
#include "platform/item_library.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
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

// Without a link of another user the resolving is the host's own: the same
// path, or the same failure.
TEST_F(ItemLibraryTest, ResolvingGivesWhatTheHostGives) {
  MakeFile("real/ITEM.TXT", "x");
  MakeLink("../alias/ITEM.TXT", "one/LINK.TXT");
  MakeLink("../one/sub/../../alias", "one/sub/BACK");
  MakeLink("LOOP", "one/LOOP");
  ChangeTo("one");
  const std::string kPaths[] = {
      Path("one/LINK.TXT"), Path("one/sub/BACK/ITEM.TXT"), Path("one/sub/BACK/../one"),
      Path("one//./sub/"),  "LINK.TXT",                    "sub/BACK/ITEM.TXT",
      "../../..",           "",                            "/",
      Path("real/ITEM.TXT/x"), Path("one/LOOP"),            Path("one/none/x"),
  };
  for (const std::string& path : kPaths) {
    errno = 0;
    char* real = realpath(path.empty() ? "." : path.c_str(), nullptr);
    const int realError = errno;
    const std::optional<std::string> expected =
        real ? std::optional<std::string>(real) : std::nullopt;
    std::free(real);
    errno = 0;
    EXPECT_EQ(ResolvedHostPath(path), expected) << path;
    if (!expected) {
      EXPECT_EQ(errno, realError) << path;
    }
  }
}

// An uploader's link (made here by root and given to nobody) is not
// followed, whether it is the directory itself, a directory on the way to
// it or an item; root's links and the program's own are.
TEST_F(ItemLibraryTest, ALinkOfAnotherUserIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user takes root";
  constexpr uid_t kNobody = 65534;
  MakeDir("real/deep");
  MakeFile("real/ITEM.TXT", "x");
  MakeLink(Path("real"), "one/UP");
  MakeLink(Path("real/ITEM.TXT"), "one/sub/UP.TXT");
  for (const char* link : {"one/UP", "one/sub/UP.TXT"}) {
    ASSERT_EQ(lchown(Path(link).c_str(), kNobody, kNobody), 0) << link;
  }
  const ItemLibrary library({Path("one"), Path("one/UP"), Path("alias"), Path("one/UP/deep")});
  ASSERT_EQ(library.refused().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(library.refused()[i].link, Path("one/UP")) << i;
    EXPECT_EQ(library.refused()[i].owner, kNobody) << i;
  }
  EXPECT_EQ(library.refused()[0].index, 1u);
  EXPECT_EQ(library.refused()[1].index, 3u);
  EXPECT_FALSE(library.IsGivenDirectory(Path("one/UP")));
  EXPECT_TRUE(library.IsGivenDirectory(Path("alias")));  // root's link
  EXPECT_TRUE(library.HoldsResolved(Path("real/ITEM.TXT")));
  EXPECT_FALSE(library.HoldsResolved(Path("real/deep/ITEM.TXT")));

  const HostResolution item = ResolveHostPath(Path("one/sub/UP.TXT"));
  EXPECT_EQ(item.error, EPERM);
  EXPECT_EQ(item.path, "");
  EXPECT_EQ(item.refusedLink, Path("one/sub/UP.TXT"));
  EXPECT_EQ(item.linkOwner, kNobody);
  errno = 0;
  EXPECT_EQ(ResolvedHostPath(Path("one/UP/deep")), std::nullopt);
  EXPECT_EQ(errno, EPERM);
}

}  // namespace
}  // namespace nelk
