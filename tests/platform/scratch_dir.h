// A scratch directory for tests of host files: the working directory and the drive variables are put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace nelk {

/// The process's working directory ("" when it cannot be read).
inline std::string WorkingDir() {
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

/// A fixture with an empty directory root_ (symbolic links resolved), removed
/// with its contents after the test; the test may change the working
/// directory and the NELK_DRIVE_ variables freely.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCwd_ = WorkingDir();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const char* value = std::getenv(DriveVariable(letter).c_str());
      savedDrives_[static_cast<size_t>(letter - 'A')] =
          value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "nelk-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern).string();
  }

  void TearDown() override {
    ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const std::optional<std::string>& value = savedDrives_[static_cast<size_t>(letter - 'A')];
      if (value) {
        setenv(DriveVariable(letter).c_str(), value->c_str(), 1);
      } else {
        unsetenv(DriveVariable(letter).c_str());
      }
    }
    std::error_code error;
    std::filesystem::remove_all(root_, error);
    EXPECT_FALSE(error) << error.message();
  }

  static std::string DriveVariable(char letter) { return std::string("NELK_DRIVE_") + letter; }

  /// The host path of a name below root_.
  std::string Path(std::string_view relative) const {
    return relative.empty() ? root_ : root_ + "/" + std::string(relative);
  }
  void MakeDir(std::string_view relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  void MakeFile(std::string_view relative, std::string_view bytes) const {
    std::ofstream out(Path(relative), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << relative;
  }
  std::string ReadFileBytes(std::string_view relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  /// Maps drive letter to a directory below root_.
  void SetDrive(char letter, std::string_view relative) const {
    setenv(DriveVariable(letter).c_str(), Path(relative).c_str(), 1);
  }
  void ChangeTo(std::string_view relative) const {
    ASSERT_EQ(chdir(Path(relative).c_str()), 0) << relative;
  }
  /// Permission checks do not hold for the superuser.
  static bool PermissionsApply() { return geteuid() != 0; }

  std::string root_;

 private:
  std::string savedCwd_;
  std::array<std::optional<std::string>, 26> savedDrives_;
};

}  // namespace nelk
