// A copy of an open descriptor on a number within a range, inherited by the program executed next.
#pragma once

#include <optional>

namespace nelk {

/// Copies the open descriptor fd to the lowest free descriptor from lowest,
/// inherited by the program this process executes next. nullopt when the
/// copy fails or the free descriptor it found is above highest (that copy is
/// closed again).
std::optional<int> CopyDescriptorWithin(int fd, int lowest, int highest);

}  // namespace nelk
