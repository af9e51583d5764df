// Tests of an open host directory: listed entry types, and files read relative to it.
#include "platform/directory_handle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "drive_scratch_test.h"
#include "platform/host_error.h"
#include "platform/host_file.h"

namespace nelk {
namespace {

class DirectoryHandleTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    MakeFile("items/FILE.TXT", "key\r\n");
    MakeDir("items/DIR.TXT");
    ASSERT_EQ(mkfifo(Path("items/FIFO.TXT").c_str(), 0644), 0);
    ASSERT_EQ(symlink(Path("items/FILE.TXT").c_str(), Path("items/TOFILE.TXT").c_str()), 0);
    ASSERT_EQ(symlink(Path("items/DIR.TXT").c_str(), Path("items/TODIR.TXT").c_str()), 0);
    ASSERT_EQ(symlink(Path("items/none").c_str(), Path("items/NOWHERE.TXT").c_str()), 0);
  }
};

// What each entry is and whether it counts as an ordinary file, whatever
// type the listing gives for it: a type the listing does not tell makes the
// host examine the entry, and that gives the same answer.
TEST_F(DirectoryHandleTest, EntriesAreOrdinaryFilesByTheirListedTypeOrByTheHost) {
  DirectoryHandle dir = DirectoryHandle::Open(Path("items"));
  ASSERT_TRUE(dir.isOpen());
  std::map<std::string, ListedType> listed;
  ASSERT_TRUE(dir.ListEntries(
      [&](std::string_view name, ListedType type) { listed.emplace(std::string(name), type); }));
  struct Case {
    const char* name;
    bool ordinary;
  };
  const Case kCases[] = {
      {"FILE.TXT", true},   {"TOFILE.TXT", true},   {"DIR.TXT", false},
      {"TODIR.TXT", false}, {"NOWHERE.TXT", false}, {"FIFO.TXT", false},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(listed.count(c.name), 1u) << c.name;
    EXPECT_EQ(dir.IsOrdinaryFile(c.name, listed[c.name]), c.ordinary) << c.name;
    EXPECT_EQ(dir.IsOrdinaryFile(c.name, ListedType::kAskHost), c.ordinary) << c.name;
  }
  EXPECT_EQ(listed.count("."), 1u);
  EXPECT_FALSE(dir.IsOrdinaryFile("missing", ListedType::kAskHost));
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
  HostFile file = HostFile::OpenInDirectory(dir, "FILE.TXT");
  char bytes[16];
  EXPECT_EQ(std::string(bytes, file.Read(bytes, sizeof bytes)), "key\r\n");
  EXPECT_EQ(dir.PathOf("FILE.TXT"), "FILE.TXT");
}

TEST_F(DirectoryHandleTest, AFileReadsAndSeeksLikeAHostFile) {
  MakeFile("items/long.txt", "0123456789");
  const DirectoryHandle dir = DirectoryHandle::Open(Path("items"));
  HostFile file = HostFile::OpenInDirectory(dir, "long.txt");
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
  for (const char* name : {"DIR.TXT", "TODIR.TXT", "missing.txt", "NOWHERE.TXT"}) {
    const auto relative = failure([&] {
      HostFile file = HostFile::OpenInDirectory(dir, name);
      char byte;
      file.Read(&byte, 1);
    });
    const auto whole = failure([&] { HostFile::OpenHostPath(Path(std::string("items/") + name)); });
    EXPECT_NE(relative.first, 0) << name;
    EXPECT_EQ(relative, whole) << name;
  }
}

}  // namespace
}  // namespace nelk
