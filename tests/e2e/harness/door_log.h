// The door's log NELK.LOG as a test reads it: dated lines "mm-dd-yyyy / hh:mm:ss TEXT" CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelk {

/// One line of the log, split into its stamp and its text.
struct LogLine {
  int month = 0;
  int day = 0;
  int year = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  /// The door's process id, from the "Pid <n>: " that begins the line of a
  /// call without a node; nullopt when the line has none.
  std::optional<int> pid;
  std::string text;  ///< after the blank that follows the time (and the pid), without CR LF
};

/// The lines of a log, or what is wrong with it.
struct ParsedLog {
  std::vector<LogLine> lines;
  std::string error;  ///< empty when every line has the right form
};

/// Splits log bytes into lines. Each line must be two-digit month (01-12),
/// "-", two-digit day (01-31), "-", four-digit year, " / ", hh:mm:ss on the
/// 24-hour clock, one blank, optionally "Pid ", digits and ": ", the text,
/// CR LF; the bytes must end with a CR LF.
/// The first line that breaks the form stops the parse and is named in error.
ParsedLog ParseDoorLog(std::string_view bytes);

/// The texts of the lines, in order (the stamps and pids dropped).
std::vector<std::string> LogTexts(const ParsedLog& log);

/// The bytes of NELK.LOG in the directory; nullopt when there is none.
std::optional<std::string> ReadDoorLog(const std::string& directory);

}  // namespace nelk
