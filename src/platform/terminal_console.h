// The real local console: standard input and output, or the controlling terminal.
#pragma once

#include <memory>

#include "platform/console.h"

namespace nelk {

/// The console of local mode: standard input for keys, standard output for
/// the screen. A terminal among them is put in raw mode and restored when the
/// console is destroyed (or when the process dies of a signal). Everything
/// written to the screen passes a ConsoleFilter (console_filter.h) first.
std::unique_ptr<Console> OpenLocalConsole();

/// The console beside a caller on a line: the controlling terminal when it is
/// not the caller's line (lineFd names the line's descriptor), else a
/// NullConsole. Its screen is filtered as the local console's is.
std::unique_ptr<Console> OpenSysopConsole(int lineFd);

}  // namespace nelk
