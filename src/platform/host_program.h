// Programs on the host: whether a file is one, this program's path, running one in its place.
#pragma once

#include <string>
#include <vector>

namespace nelk {

/// True when path names a regular file (a symbolic link to one included)
/// that this process may execute; false for anything else or when it cannot
/// be examined.
bool IsExecutableFile(const std::string& path);

/// The path of the running program (/proc/self/exe, symbolic links
/// resolved); empty when it cannot be read.
std::string OwnProgramPath();

/// Executes program in place of this process, with program itself as its
/// first argument and arguments after it; the environment and the
/// descriptors not marked close-on-exec are handed on. Returns only when it
/// cannot: the errno of the failure.
int ExecuteProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace nelk
