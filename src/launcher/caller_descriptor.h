// Whether a handle from the drop file is the caller's line, open in this process.
#pragma once

#include <optional>

namespace nelk {

/// The descriptors the door takes with -P<n>.
inline constexpr int kHighestDoorDescriptor = 254;

/// The descriptor to give the door for a drop file's comm handle: the handle
/// itself when it is open here and is a socket or a terminal (a serial port's
/// handle is the descriptor of the open port). A handle above 254 is
/// duplicated to the lowest free descriptor from 3, which the door then gets.
/// nullopt for a handle below 1, a closed descriptor, anything else (a file,
/// a pipe), or when no low descriptor is free.
std::optional<int> CallerDescriptor(long handle);

}  // namespace nelk
