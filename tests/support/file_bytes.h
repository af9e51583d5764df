// Reading a whole file's bytes by its host path.
#pragma once

#include <optional>
#include <string>

namespace nelk {

/// The bytes of the regular file at a host path; nullopt when it is missing,
/// is not a regular file or cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

}  // namespace nelk
