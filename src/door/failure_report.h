// What failed, told to the sysop on standard error: the host path and the reason.
#pragma once

#include <string>
#include <string_view>

#include "door/call.h"

namespace nelk {

/// A host path as the sysop reads it: a relative one (HostPath of a name in
/// the current directory) prefixed with the current directory.
std::string AbsoluteHostPath(const std::string& hostPath);

/// Writes "nelk: <path>: <reason>" on standard error, after the output
/// queued for the local screen; nothing when standard error is the caller's
/// line. Besides what the caller, the console and the log are told.
void ReportFailure(Call& call, std::string_view hostPath, std::string_view reason);

}  // namespace nelk
