// Running a piece of the door in a test until it returns or ends the door.
#include "fakes/door_run.h"

namespace nelk::testing {

std::vector<std::string> PromptLines(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 40; ++n) lines.push_back("P" + std::to_string(n));
  for (const auto& [n, text] : changes) lines[static_cast<size_t>(n - 1)] = text;
  return lines;
}

void SetPromptLines(std::array<std::string, 42>& prompts,
                    const std::vector<std::pair<int, std::string>>& changes) {
  const std::vector<std::string> lines = PromptLines(changes);
  for (size_t n = 1; n <= lines.size(); ++n) prompts[n] = lines[n - 1];
}

int CountOf(std::string_view text, std::string_view part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace nelk::testing
