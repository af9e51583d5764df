// Reading a whole file's bytes by its host path.
#include "support/file_bytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace nelk {

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace nelk
