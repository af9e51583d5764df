// Where the door program is: beside the launcher, or on PATH.
#include "launcher/find_door.h"

#include "platform/host_program.h"

namespace nelk {
namespace {

std::string InDirectory(std::string_view directory) {
  // An empty directory becomes ".", which also keeps path.back() below off an empty string.
  std::string path(directory.empty() ? "." : directory);
  if (path.back() != '/') path += '/';
  return path.append(kDoorProgram);
}

}  // namespace

std::optional<std::string> FindDoor(std::string_view selfPath, std::string_view pathVariable) {
  const size_t slash = selfPath.rfind('/');
  if (slash != std::string_view::npos) {
    // The slash stays in the substring, so "/nelkdrop" gives "/" and not an empty directory, which
    // would mean the working directory.
    const std::string beside = InDirectory(selfPath.substr(0, slash + 1));
    if (IsExecutableFile(beside)) return beside;
  }
  // Without this return the loop would take an empty variable as one empty entry.
  if (pathVariable.empty()) return std::nullopt;
  for (size_t start = 0;;) {
    const size_t colon = pathVariable.find(':', start);
    // For the last entry colon is npos, and the huge count is cut at the end of the string.
    const std::string candidate = InDirectory(pathVariable.substr(start, colon - start));
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    start = colon + 1;
  }
}

}  // namespace nelk
