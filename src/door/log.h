// The door's log NELK.LOG: one dated line per event.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "door/call.h"

namespace nelk {

/// The log line for text at a local time: "mm-dd-yyyy / hh:mm:ss text" CR LF;
/// control bytes of the text are written as "?", so every entry is one line.
std::string FormatLogLine(const std::tm& when, std::string_view text);

/// Appends one line to NELK.LOG in the current directory, in one write. A log
/// that cannot be written does not stop the call: the sysop is told once on
/// the local screen and the door goes on.
void WriteLog(Call& call, std::string_view text);

}  // namespace nelk
