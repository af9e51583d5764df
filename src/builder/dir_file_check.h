// DIR.FIL as the builder reads it: every row counted, only absolute directory paths taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/builder_log.h"
#include "platform/dos_files.h"
#include "shared/line_reader.h"

namespace nelk {

/// The most directories the builder takes from DIR.FIL.
inline constexpr int kMostBuilderDirectories = 254;

/// The directories the builder indexes, numbered from 1 in list order: one
/// for every row that defines a directory, as the door numbers them.
struct CheckedDirectories {
  /// Each ends in a backslash; nothing for a rejected row, which keeps its
  /// number so the rows after it have the door's numbers.
  std::vector<std::optional<std::string>> paths;
  bool rejected = false;  // a line was rejected (the DIR.FIL error mark)
};

/// The path of a DIR.FIL line with the builder's check: a backslash appended
/// when missing, the current drive and ":" put in front of a path beginning
/// with "\" or "/". Nothing for a line that defines no directory.
std::optional<std::string> BuilderPathOf(std::string_view line, char currentDrive);

/// True when the path names a drive's directory: its second character is
/// ":" and its third a backslash or "/".
bool IsAbsoluteDirectory(std::string_view path);

/// The log line for a rejected row: "Illegal directory name in file DIR.FIL
/// at row", the row number, ": " and the path.
std::string IllegalDirectoryLine(int row, std::string_view path);

/// The log line for a row longer than kDirectoryLineBytes, of which only
/// that much was read: a warning, which does not mark the result.
std::string CutRowLine(int row);

/// Reads lines until the end or until 254 directory rows (rejected ones
/// among them) are taken; every line read counts a row in the log line. A
/// rejected line is logged as it is met (the log's HostError passes
/// through) and marks the result; a line cut at kDirectoryLineBytes is
/// logged as a warning.
CheckedDirectories CheckDirectoryLines(LineReader& lines, char currentDrive,
                                       const BuilderLog& log);

/// Reads DIR.FIL from the current directory, logging to NELKKEY.LOG. Throws
/// HostError when it cannot be opened or read.
CheckedDirectories ReadDirFile(const DosDrives& drives);

}  // namespace nelk
