// The launcher's own command line: [--connect PORT] DROPFILE [SWITCH...], and its usage text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelk {

/// What nelkdrop is asked to do.
struct LauncherCommandLine {
  bool help = false;               ///< --help: the usage text, nothing else
  std::optional<int> connectPort;  ///< --connect PORT
  std::string dropFile;
  std::vector<std::string> doorSwitches;  ///< passed on to the door as given

  bool operator==(const LauncherCommandLine&) const = default;
};

/// Reads the arguments after the program's name: "--help" alone, or
/// optionally "--connect PORT" (1 to 65535), then the drop file, then the
/// door's further switches. Throws LauncherError for a missing drop file or
/// port, or a port that is no number in range.
LauncherCommandLine ReadLauncherCommandLine(const std::vector<std::string>& arguments);

/// The usage text, in the manner of a manual page: what nelkdrop does, the
/// drop-file lines it reads, its options and its exit status.
std::string_view LauncherUsage();

}  // namespace nelk
