// Where the door program is: beside the launcher, or on PATH.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nelk {

/// The door's program name.
inline constexpr std::string_view kDoorProgram = "nelk";

/// The door: "nelk" in the directory of selfPath when that is an executable
/// file, else the first executable file "nelk" in the directories of
/// pathVariable (separated by ":", an empty entry meaning the working
/// directory; an empty variable names none). nullopt when there is none.
std::optional<std::string> FindDoor(std::string_view selfPath, std::string_view pathVariable);

}  // namespace nelk
