// Running a piece of the door in a test until it returns or ends the door.
#include "fakes/door_run.h"

namespace nelk::testing {

std::vector<std::string> PromptLines(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 40; ++n) lines.push_back("P" + std::to_string(n));
  for (const auto& [n, text] : changes) lines[static_cast<size_t>(n - 1)] = text;
  return lines;
}

}  // namespace nelk::testing
