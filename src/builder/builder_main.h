// The builder program: banner, help or build run, the error report, and the real host wired up.
#pragma once

#include <string>
#include <string_view>

#include "builder/builder_command_line.h"
#include "builder/builder_screen.h"
#include "builder/index_writer.h"

namespace nelk {

/// The exit status of a run whose index was written while an error row went
/// to NELKKEY.LOG: the index is new, but the sysop has something to look at.
inline constexpr int kErrorsLoggedStatus = 3;
/// The exit status of a command line the builder does not take: nothing done.
inline constexpr int kUsageErrorStatus = 2;
/// The exit status of a run that kept the old index instead of writing one
/// that would lose items: the error report's, which keeps the old index too.
inline constexpr int kIndexKeptStatus = 1;

/// How a builder run ended.
struct BuilderExit {
  int status = 0;       // 0 after a clean "Done." or help, 3 after "Done." with
                        // errors logged, 1 after the error report or with the
                        // old index kept
  int signal = 0;       // the signal that stopped the run, or 0
  std::string failure;  // what failed, in the host's words, after the error report
};

/// One run on the given screen in the current directory: the screen
/// cleared, the banner (not in a quiet run), then the help or the build run
/// the command asks for (its unknown argument is the caller's to refuse).
/// Any failure ends the run with the error report.
BuilderExit RunBuilder(BuilderScreen& screen, const BuilderCommand& command,
                       int lastRecordNumber = kLastRecordNumber);

/// The builder as a program: the screen is the terminal layout when standard
/// output is a terminal, plain lines otherwise; what failed goes to standard
/// error. An unknown argument is a usage error on standard error, before
/// anything is shown or touched. Returns the exit status; a run stopped by
/// SIGINT, SIGTERM or SIGHUP
/// raises that signal again once the screen is put back.
int RunNelkkey(int argc, const char* const* argv);

}  // namespace nelk
