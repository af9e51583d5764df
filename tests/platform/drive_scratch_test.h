// A fixture for tests of host files: a scratch directory; cwd and drive variables put back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/current_directory.h"
#include "support/environment_guard.h"
#include "support/scratch_dir.h"

namespace nelk {

/// A fixture with an empty scratch directory (symbolic links resolved),
/// removed with its contents after the test; the test may change the working
/// directory and the NELK_DRIVE_ variables freely.
class DriveScratchTest : public ::testing::Test {
 protected:
  /// The host path of a name below the scratch directory.
  std::string Path(std::string_view relative) const { return dir_.PathOf(relative); }
  void MakeDir(std::string_view relative) const { dir_.MakeDir(relative); }
  void MakeFile(std::string_view relative, std::string_view bytes) const {
    dir_.WriteFile(relative, bytes);
  }
  void MakeLink(std::string_view target, std::string_view relative) const {
    dir_.MakeLink(target, relative);
  }
  void MakeFifo(std::string_view relative) const { dir_.MakeFifo(relative); }
  /// The bytes of a file below the scratch directory ("" when missing).
  std::string ReadFile(std::string_view relative) const {
    return dir_.ReadFile(relative).value_or("");
  }
  /// Maps drive letter to a directory below the scratch directory.
  void SetDrive(char letter, std::string_view relative) const {
    setenv(DriveVariable(letter).c_str(), Path(relative).c_str(), 1);
  }
  void ChangeTo(std::string_view relative) const {
    ASSERT_EQ(chdir(Path(relative).c_str()), 0) << relative;
  }
  /// Permission checks do not hold for the superuser.
  static bool PermissionsApply() { return geteuid() != 0; }

 private:
  static std::string DriveVariable(char letter) { return std::string("NELK_DRIVE_") + letter; }
  static std::vector<std::string> DriveVariables() {
    std::vector<std::string> names;
    for (char letter = 'A'; letter <= 'Z'; ++letter) names.push_back(DriveVariable(letter));
    return names;
  }

  // Put back in reverse order: the drives, the working directory, then the
  // directory is removed.
  const ScratchDir dir_;
  const CurrentDirectory cwd_;
  const EnvironmentGuard driveVariables_{DriveVariables()};
};

}  // namespace nelk
