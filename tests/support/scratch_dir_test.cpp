// Tests of the scratch directory: bytes in and out, links resolved, all removed at the end.
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/environment_guard.h"

namespace nelk {
namespace {

// Writes, reads and looks up names in a scratch directory, then checks that its end removes the
// whole tree. A second test puts the temporary directory behind a symbolic link and expects the
// resolved path.
TEST(ScratchDirTest, WritesAndReadsBytesAndRemovesEverythingAtTheEnd) {
  std::string path;
  {
    const ScratchDir dir;
    path = dir.path();
    // The explicit length keeps the bytes after the NUL.
    const std::string bytes("A\0\xff\r\n", 5);
    EXPECT_EQ(dir.WriteFile("sub/deeper/FILE.TXT", bytes), path + "/sub/deeper/FILE.TXT");
    EXPECT_EQ(dir.ReadFile("sub/deeper/FILE.TXT"), bytes);
    EXPECT_EQ(dir.ReadFile("missing"), std::nullopt);
    EXPECT_EQ(dir.ReadFile("sub"), std::nullopt);
    EXPECT_TRUE(dir.Exists("sub/deeper"));
    EXPECT_FALSE(dir.Exists("sub/other"));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ScratchDirTest, ResolvesSymbolicLinksInTheTemporaryDirectory) {
  const ScratchDir outer;
  outer.MakeDir("real");
  std::filesystem::create_directory_symlink(outer.PathOf("real"), outer.PathOf("link"));
  // Made after outer and before inner, so at the end inner is removed first, then TMPDIR is
  // restored, and outer goes last.
  const EnvironmentGuard tmpdir({"TMPDIR"});
  ::setenv("TMPDIR", outer.PathOf("link").c_str(), 1);
  const ScratchDir inner;
  EXPECT_EQ(std::filesystem::path(inner.path()).parent_path(), outer.PathOf("real"));
  EXPECT_EQ(std::filesystem::canonical(inner.path()), inner.path());
}

}  // namespace
}  // namespace nelk
