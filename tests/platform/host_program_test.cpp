// Tests of programs on the host: which files are executable, the running program's path, a failed execution.
#include "platform/host_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace nelk {
namespace {

// Exercises the queries about programs against real files. Set-up makes one script with mode 0755
// and one with 0644, plus a directory and a symbolic link to the first script. The tests then look
// these up by name through At and compare the answers.
class HostProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chmod(dir_.WriteFile("program", "#!/bin/sh\n").c_str(), 0755);
    chmod(dir_.WriteFile("text", "#!/bin/sh\n").c_str(), 0644);
    dir_.MakeDir("directory");
    std::filesystem::create_symlink(At("program"), At("link"));
  }

  std::string At(const std::string& name) const { return dir_.PathOf(name); }

  ScratchDir dir_;
};

TEST_F(HostProgramTest, TellsExecutableFilesFromTheRest) {
  struct Case {
    const char* name;
    bool executable;
  };
  // A link counts by the file it leads to, and a directory does not count as a program.
  const Case kCases[] = {
      {"program", true},    {"link", true},     {"text", false},
      {"directory", false}, {"missing", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IsExecutableFile(At(c.name)), c.executable) << c.name;
  }
}

TEST_F(HostProgramTest, GivesTheErrnoWhenTheProgramCannotBeExecuted) {
  EXPECT_EQ(ExecuteProgram(At("missing"), {"-x"}), ENOENT);
  // Mode 0644 has no execute bit at all, so even the superuser gets EACCES.
  EXPECT_EQ(ExecuteProgram(At("text"), {}), EACCES);
}

TEST(OwnProgramPath, IsThisTestProgram) {
  const std::string self = OwnProgramPath();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.substr(self.rfind('/') + 1), "nelk_unit_tests");
}

}  // namespace
}  // namespace nelk
