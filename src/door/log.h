// The door's log NELK.LOG: one dated line per event.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "door/call.h"

namespace nelk {

/// What tells the lines of one call apart from those of the others in a
/// shared log: "Node n: " with the call's node (-O), else "Pid n: " with the
/// door's process id.
std::string LogTag(std::optional<int> node, int processId);

/// The log line for text at a local time: "mm-dd-yyyy / hh:mm:ss ", the tag
/// (see LogTag), the text, CR LF; control bytes of the text (0 to 31, DEL,
/// and 128 to 159, the 8-bit controls of a terminal that shows the log) are
/// written as "?", so every entry is one line.
std::string FormatLogLine(const std::tm& when, std::string_view tag, std::string_view text);

/// Appends one line to NELK.LOG in the current directory, in one write,
/// tagged with the call's node (-O) when it has one, else with the door's
/// process id. A log that cannot be written does not stop the call: the
/// sysop is told once on the local screen and on standard error, and the
/// door goes on.
void WriteLog(Call& call, std::string_view text);

/// WriteLog, unless the call has written the same text with it before: for a
/// fault of a file that the call reads again and again (the menu at every
/// showing, the library at every search).
void WriteLogOnce(Call& call, const std::string& text);

}  // namespace nelk
