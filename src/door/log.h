// The door's log NELK.LOG: one dated line per event.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "door/call.h"

namespace nelk {

/// The log line for text at a local time: "mm-dd-yyyy / hh:mm:ss text" CR LF,
/// with a node "mm-dd-yyyy / hh:mm:ss Node n: text" CR LF; control bytes of
/// the text (0 to 31, DEL, and 128 to 159, the 8-bit controls of a terminal
/// that shows the log) are written as "?", so every entry is one line.
std::string FormatLogLine(const std::tm& when, std::string_view text,
                          std::optional<int> node = std::nullopt);

/// Appends one line to NELK.LOG in the current directory, in one write, with
/// the call's node (-O) when it has one. A log that cannot be written does
/// not stop the call: the sysop is told once on the local screen and on
/// standard error, and the door goes on.
void WriteLog(Call& call, std::string_view text);

/// WriteLog, unless the call has written the same text with it before: for a
/// fault of a file that the call reads again and again (the menu at every
/// showing, the library at every search).
void WriteLogOnce(Call& call, const std::string& text);

}  // namespace nelk
