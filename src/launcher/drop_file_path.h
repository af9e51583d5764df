// Where the drop file named on the launcher's command line is, and its bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nelk {

/// The host path of a drop file: each component of the path is found
/// whatever the case of its letters (a BBS may write door32.sys where the
/// sysop configured DOOR32.SYS). A path beginning with "/" is taken from the
/// host's root even when NELK_DRIVE_C maps the DOS drive elsewhere; any other
/// path is a DOS path as the door reads names. Components that do not exist
/// are kept as written.
std::string DropFileHostPath(std::string_view path);

/// The most bytes a drop file holds: the 52 lines of a DOOR.SYS take a few
/// hundred.
inline constexpr size_t kDropFileLimit = 64 * 1024;

/// The bytes of the drop file at path (found as DropFileHostPath finds it).
/// Throws LauncherError naming the path when it cannot be read, is no regular
/// file (a FIFO or a device; a link to a regular file is read) or holds more
/// than kDropFileLimit bytes.
std::string ReadDropFileBytes(std::string_view path);

}  // namespace nelk
