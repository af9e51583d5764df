// Tests of a replacement file: the old file whole until the new one takes its place.
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "drive_scratch_test.h"
#include "platform/host_error.h"

namespace nelk {
namespace {

// Checks on real files that new content stays in a file of its own until Commit puts it under the
// final name. Each test works in the scratch directory, lets the ReplacementFile go out of scope
// and then looks at which names, bytes and modes are left. Names lists the current directory, so
// it depends on the ChangeTo in SetUp.
class ReplacementFileTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    ChangeTo("");
  }
  // The names in the scratch directory.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  DosDrives drives_;
};

TEST_F(ReplacementFileTest, CommitPutsTheNewFileInPlaceOfTheOldOne) {
  MakeFile("base.fil", "old");
  // With a umask of 022, a file created with 0666 would get 0644, so finding 0664 at the end shows
  // that the old mode was carried over.
  ASSERT_EQ(chmod(Path("base.fil").c_str(), 0664), 0);
  {
    ReplacementFile file(drives_, "BASE.FIL");
    EXPECT_EQ(file.newPath(), "BASE.FIL." + std::to_string(getpid()) + ".NEW");
    file.Write("new ");
    file.Write("bytes");
    EXPECT_EQ(ReadFile("base.fil"), "old");
    file.Commit();
  }
  // The old file's spelling base.fil survives although BASE.FIL was asked for.
  EXPECT_EQ(Names(), std::vector<std::string>{"base.fil"});
  EXPECT_EQ(ReadFile("base.fil"), "new bytes");
  struct stat info {};
  ASSERT_EQ(stat(Path("base.fil").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

TEST_F(ReplacementFileTest, ANewFileIsCreatedInCapitals) {
  {
    ReplacementFile file(drives_, "base.fil");
    // A commit without a Write gives an empty file.
    file.Commit();
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"BASE.FIL"});
  EXPECT_EQ(ReadFile("BASE.FIL"), "");
}

TEST_F(ReplacementFileTest, WithoutCommitTheOldFileStaysAndTheNewOneGoes) {
  MakeFile("BASE.FIL", "old");
  {
    ReplacementFile file(drives_, "base.fil");
    file.Write("partial");
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"BASE.FIL"});
  EXPECT_EQ(ReadFile("BASE.FIL"), "old");
}

TEST_F(ReplacementFileTest, AFailedCommitLeavesTheOldOneAndNoNewFile) {
  // A directory with something in it cannot be replaced by a file, which makes Commit fail.
  MakeDir("BASE.FIL/inside");
  try {
    ReplacementFile file(drives_, "BASE.FIL");
    file.Commit();
    FAIL() << "committed over a directory";
  } catch (const HostError& error) {
    EXPECT_EQ(error.number(), error_number::kPathFileAccessError) << error.what();
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"BASE.FIL"});
  EXPECT_TRUE(std::filesystem::is_directory(Path("BASE.FIL/inside")));
}

TEST_F(ReplacementFileTest, ADirectoryThatCannotTakeFilesFailsAtOnce) {
  try {
    // The constructor itself throws, before a Write or Commit.
    ReplacementFile file(drives_, "\\missing\\BASE.FIL");
    FAIL() << "created in a missing directory";
  } catch (const HostError& error) {
    EXPECT_EQ(error.number(), error_number::kFileNotFound) << error.what();
  }
}

}  // namespace
}  // namespace nelk
