// The builder program: banner, help or build run, the error report, and the real host wired up.
#pragma once

#include <string>
#include <string_view>

#include "builder/builder_screen.h"
#include "builder/index_writer.h"

namespace nelk {

/// How a builder run ended.
struct BuilderExit {
  int status = 0;       // 0 after "Done." or help, 1 after the error report
  int signal = 0;       // the signal that stopped the run, or 0
  std::string failure;  // what failed, in the host's words, after the error report
};

/// One run on the given screen in the current directory: the screen
/// cleared, the banner, then the help or the build run the command line asks
/// for. Any failure ends the run with the error report.
BuilderExit RunBuilder(BuilderScreen& screen, std::string_view commandLine,
                       int lastRecordNumber = kLastRecordNumber);

/// The builder as a program: the screen is the terminal layout when standard
/// output is a terminal, plain lines otherwise; what failed goes to standard
/// error. Returns the exit status; a run stopped by SIGINT, SIGTERM or SIGHUP
/// raises that signal again once the screen is put back.
int RunNelkkey(int argc, const char* const* argv);

}  // namespace nelk
