// The launcher program: the drop file read, the door found and started in the launcher's place.
#pragma once

namespace nelk {

/// Reads the command line and the drop file, finds the door and executes it
/// in place of this process with the switches for the caller; returns only
/// when that cannot be done: 2 after a message "nelkdrop: ..." on standard
/// error, or 0 after the usage text for --help.
int RunLauncher(int argc, const char* const* argv);

}  // namespace nelk
