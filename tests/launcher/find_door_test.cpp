// Tests of finding the door: beside the launcher first, then on PATH, executable files only.
#include "launcher/find_door.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_dir.h"

namespace nelk {
namespace {

// Builds a scratch tree of candidate programs before each test and asks FindDoor for the door,
// given the launcher's own path and a PATH string. The rows of the table share that tree and only
// read it, so their order does not matter. An expected path is built by At just as the inputs are,
// and std::nullopt stands for no door found.
class FindDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Program("bin/nelkdrop");
    Program("bin/nelk");
    Program("path1/nelk", 0644);  // not executable
    dir_.MakeDir("path2/nelk");    // a directory
    Program("path3/nelk");
    Program("path4/nelk");
    Program("alone/nelkdrop");
  }

  std::string Program(const std::string& name, mode_t mode = 0755) const {
    const std::string path = dir_.WriteFile(name, "#!/bin/sh\n");
    // chmod is not subject to the umask, so the file gets exactly the mode asked for.
    chmod(path.c_str(), mode);
    return path;
  }

  std::string At(const std::string& name) const { return dir_.PathOf(name); }

  ScratchDir dir_;
};

TEST_F(FindDoorTest, TakesTheDoorBesideItselfElseTheFirstOnPath) {
  // The empty entry between the two colons must not end the search, and the slash after path3 must
  // not come out doubled in the result.
  const std::string path = At("path1") + ":" + At("path2") + "::" + At("path3/") + ":" +
                           At("path4");
  struct Case {
    const char* name;
    std::string self;
    std::string path;
    std::optional<std::string> door;
  };
  const Case kCases[] = {
      {"beside", At("bin/nelkdrop"), path, At("bin/nelk")},
      {"on PATH, passing over what is no executable file", At("alone/nelkdrop"), path,
       At("path3/nelk")},
      {"no own path", "", At("path4"), At("path4/nelk")},
      {"nowhere", At("alone/nelkdrop"), At("path1") + ":" + At("path2"), std::nullopt},
      {"empty PATH", At("alone/nelkdrop"), "", std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FindDoor(c.self, c.path), c.door) << c.name;
  }
}

}  // namespace
}  // namespace nelk
