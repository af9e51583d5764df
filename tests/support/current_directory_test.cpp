// Tests of the guard that puts the working directory back.
#include "support/current_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace nelk {
namespace {

// Moves the real working directory about under nested guards and checks that each one returns to
// the directory it found, innermost first. A guard whose change fails must leave the process where
// it was.
TEST(CurrentDirectoryTest, PutsTheWorkingDirectoryBackInNestedOrder) {
  const std::string start = CurrentDirectoryPath();
  const ScratchDir dir;
  dir.MakeDir("a/b");
  {
    // Declared after dir, so it leaves the directory before dir removes it.
    const CurrentDirectory intoA(dir.PathOf("a"));
    EXPECT_EQ(CurrentDirectoryPath(), dir.PathOf("a"));
    {
      const CurrentDirectory remembered;
      EXPECT_EQ(CurrentDirectoryPath(), dir.PathOf("a"));
      ASSERT_EQ(::chdir("b"), 0);
    }
    EXPECT_EQ(CurrentDirectoryPath(), dir.PathOf("a"));
    ASSERT_EQ(::chdir("/"), 0);
  }
  EXPECT_EQ(CurrentDirectoryPath(), start);
}

TEST(CurrentDirectoryTest, ThrowsAndStaysWhenTheDirectoryIsMissing) {
  const std::string start = CurrentDirectoryPath();
  const ScratchDir dir;
  EXPECT_THROW(CurrentDirectory(dir.PathOf("missing")), std::filesystem::filesystem_error);
  EXPECT_EQ(CurrentDirectoryPath(), start);
}

}  // namespace
}  // namespace nelk
