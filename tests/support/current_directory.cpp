// A guard that puts the process's working directory back when it ends.
#include "support/current_directory.h"

#include <filesystem>
#include <system_error>

namespace nelk {

std::string CurrentDirectoryPath() {
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

CurrentDirectory::CurrentDirectory() : previous_(CurrentDirectoryPath()) {}

CurrentDirectory::CurrentDirectory(const std::string& path) : CurrentDirectory() {
  std::filesystem::current_path(path);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code ignored;
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
}

}  // namespace nelk
