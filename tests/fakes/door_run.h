// Running a piece of the door in a test until it returns or ends the door.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_exit.h"

namespace nelk::testing {

/// Runs f; the DoorExit it ended the door with, or nothing when it returned.
template <class F>
std::optional<DoorExit> RunDoorStep(F&& f) {
  try {
    f();
  } catch (const DoorExit& end) {
    return end;
  }
  return std::nullopt;
}

/// Lines joined as a text file: each followed by CR LF.
inline std::string TextFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// Forty prompt lines: "P1" ... "P40", with the given lines replaced.
std::vector<std::string> PromptLines(const std::vector<std::pair<int, std::string>>& changes = {});

/// Puts those forty prompt lines into a prompt table (line 41 stays as it is).
void SetPromptLines(std::array<std::string, 42>& prompts,
                    const std::vector<std::pair<int, std::string>>& changes = {});

/// How many times part stands in text.
int CountOf(std::string_view text, std::string_view part);

}  // namespace nelk::testing
