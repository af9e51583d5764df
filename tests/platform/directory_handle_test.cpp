// Tests of an open host directory: its entries to the library, and files read relative to it.
#include "platform/directory_handle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "drive_scratch_test.h"
#include "platform/host_error.h"
#include "platform/host_file.h"
#include "platform/item_library.h"

namespace nelk {
namespace {

class DirectoryHandleTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    MakeFile("items/FILE.TXT", "key\r\n");
    MakeDir("items/DIR.TXT");
    MakeFile("items/DIR.TXT/IN.TXT", "in\r\n");
    MakeFile("more/ITEM.TXT", "more\r\n");
    MakeFile("outside/secret", "secret\r\n");
    MakeFifo("items/FIFO.TXT");
    MakeLink(Path("items/FILE.TXT"), "items/TOFILE.TXT");
    MakeLink(Path("items/DIR.TXT"), "items/TODIR.TXT");
    MakeLink(Path("items/none"), "items/NOWHERE.TXT");
    MakeLink(Path("more/ITEM.TXT"), "items/SHARED.TXT");
    MakeLink(Path("outside/secret"), "items/OUTSIDE.TXT");
    MakeLink("/dev/zero", "items/ZERO.TXT");
    MakeLink(Path("items/FIFO.TXT"), "items/TOFIFO.TXT");
    MakeLink(Path("items/DIR.TXT/IN.TXT"), "items/DEEP.TXT");
    library_ = ItemLibrary({Path("items"), Path("more")});
  }
  // Made once the directories exist: a missing one would be left out.
  ItemLibrary library_;
};

// What each entry is to the library, whatever type the listing gives for
// it: a type the listing does not tell makes the host examine the entry,
// and that gives the same answer.
TEST_F(DirectoryHandleTest, EntriesAreItemsByTheirListedTypeOrByTheHost) {
  DirectoryHandle dir = DirectoryHandle::Open(Path("items"));
  ASSERT_TRUE(dir.isOpen());
  std::map<std::string, ListedType> listed;
  ASSERT_TRUE(dir.ListEntries(
      [&](std::string_view name, ListedType type) { listed.emplace(std::string(name), type); }));
  struct Case {
    const char* name;
    EntryKind kind;
  };
  const Case kCases[] = {
      {"FILE.TXT", EntryKind::kItem},         {"TOFILE.TXT", EntryKind::kItem},
      {"SHARED.TXT", EntryKind::kItem},       {"DIR.TXT", EntryKind::kNoItem},
      {"FIFO.TXT", EntryKind::kNoItem},       {"TODIR.TXT", EntryKind::kStrayLink},
      {"NOWHERE.TXT", EntryKind::kStrayLink}, {"OUTSIDE.TXT", EntryKind::kStrayLink},
      {"ZERO.TXT", EntryKind::kStrayLink},    {"TOFIFO.TXT", EntryKind::kStrayLink},
      {"DEEP.TXT", EntryKind::kStrayLink},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(listed.count(c.name), 1u) << c.name;
    EXPECT_EQ(dir.KindOf(c.name, listed[c.name], library_), c.kind) << c.name;
    EXPECT_EQ(dir.KindOf(c.name, ListedType::kAskHost, library_), c.kind) << c.name;
  }
  EXPECT_EQ(listed.count("."), 1u);
  EXPECT_EQ(dir.KindOf("missing", ListedType::kAskHost, library_), EntryKind::kNoItem);
  // Without the directory it leads to, a link to an item is a stray one.
  EXPECT_EQ(dir.KindOf("SHARED.TXT", ListedType::kAskHost, ItemLibrary({Path("items")})),
            EntryKind::kStrayLink);
}

TEST_F(DirectoryHandleTest, ADirectoryThatCannotBeOpenedIsNoDirectory) {
  for (const char* path : {"missing", "items/FILE.TXT"}) {
    DirectoryHandle dir = DirectoryHandle::Open(Path(path));
    EXPECT_FALSE(dir.isOpen()) << path;
    EXPECT_FALSE(dir.ListEntries([](std::string_view, ListedType) {})) << path;
  }
}

TEST_F(DirectoryHandleTest, TheCurrentDirectoryIsTheEmptyPath) {
  ChangeTo("items");
  const DirectoryHandle dir = DirectoryHandle::Open("");
  ASSERT_TRUE(dir.isOpen());
  HostFile file = HostFile::OpenItemIn(ItemLibrary({""}), dir, "FILE.TXT");
  char bytes[16];
  EXPECT_EQ(std::string(bytes, file.Read(bytes, sizeof bytes)), "key\r\n");
  EXPECT_EQ(dir.PathOf("FILE.TXT"), "FILE.TXT");
}

TEST_F(DirectoryHandleTest, AFileReadsAndSeeksLikeAHostFile) {
  MakeFile("items/long.txt", "0123456789");
  const DirectoryHandle dir = DirectoryHandle::Open(Path("items"));
  HostFile file = HostFile::OpenItemIn(library_, dir, "long.txt");
  char bytes[16];
  EXPECT_EQ(std::string(bytes, file.Read(bytes, 4)), "0123");
  file.Seek(7);
  EXPECT_EQ(std::string(bytes, file.Read(bytes, sizeof bytes)), "789");
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
}

// A file opened relative to the directory fails as the same file opened by
// its whole path does: the same error number and the same message.
TEST_F(DirectoryHandleTest, FailuresAreThoseOfOpeningByTheWholePath) {
  const DirectoryHandle dir = DirectoryHandle::Open(Path("items"));
  const auto failure = [](auto open) -> std::pair<int, std::string> {
    try {
      open();
    } catch (const HostError& error) {
      return {error.number(), error.what()};
    }
    return {0, "no failure"};
  };
  for (const char* name : {"DIR.TXT", "TODIR.TXT", "missing.txt", "NOWHERE.TXT", "FIFO.TXT",
                           "OUTSIDE.TXT", "ZERO.TXT", "DEEP.TXT"}) {
    const auto relative = failure([&] {
      HostFile file = HostFile::OpenItemIn(library_, dir, name);
      char byte;
      file.Read(&byte, 1);
    });
    const auto whole = failure(
        [&] { HostFile::OpenItem(library_, Path(std::string("items/") + name)); });
    EXPECT_NE(relative.first, 0) << name;
    EXPECT_EQ(relative, whole) << name;
  }
}

}  // namespace
}  // namespace nelk
