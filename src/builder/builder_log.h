// NELKKEY.LOG, the builder's log: bare lines, appended one at a time.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dos_files.h"

namespace nelk {

/// Where the builder's log lines go: NELKKEY.LOG, or a list in tests.
using BuilderLog = std::function<void(std::string_view line)>;

/// Appends one line and CR LF to NELKKEY.LOG in the current directory
/// (created when missing, never cleared); the file is opened and closed for
/// the line, so the log is whole whatever ends the run. Throws HostError.
void AppendBuilderLog(const DosDrives& drives, std::string_view line);

/// A BuilderLog that appends to NELKKEY.LOG.
BuilderLog BuilderLogFile(const DosDrives& drives);

}  // namespace nelk
