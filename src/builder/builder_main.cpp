// The builder program: banner, help or build run, the error report, and the real host wired up.
#include "builder/builder_main.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <new>

#include "builder/builder_command_line.h"
#include "builder/builder_run.h"
#include "builder/builder_texts.h"
#include "builder/error_report.h"
#include "platform/host_error.h"
#include "platform/signals.h"
#include "platform/standard_output.h"
#include "shared/command_line.h"

namespace nelk {
namespace {

void ShowHelp(BuilderScreen& screen) {
  screen.WriteRow(4, kHelpRow4);
  int row = 6;
  for (const std::string_view text : kHelpRows) screen.WriteRow(row++, text);
}

// Shows the report at once but only hands on the host's words: RunNelkkey prints them to standard
// error after the screen is finished.
BuilderExit Failed(BuilderScreen& screen, const HostError& error) {
  ShowErrorReport(screen, error.number());
  return {kErrorReportStatus, 0, error.what()};
}

}  // namespace

BuilderExit RunBuilder(BuilderScreen& screen, const BuilderCommand& command,
                       int lastRecordNumber) {
  screen.Start();
  const bool help = command.request == BuilderRequest::kHelp;
  // Help shows the banner even when -Q is given with it.
  if (help || !command.quiet) {
    screen.WriteRow(1, kBannerRow);
    screen.WriteRow(2, kNoticeRow);
  }
  if (help) {
    ShowHelp(screen);
    return {};
  }
  const ItemMode mode =
      command.request == BuilderRequest::kBuildSda ? ItemMode::kSda : ItemMode::kTxt;
  try {
    const BuildOutcome outcome =
        RunBuild({DosDrives{}, &screen, lastRecordNumber, command.quiet, command.force}, mode);
    // Tested before errorLogged because both can be set: a directory that cannot be opened logs an
    // error row and also keeps the old index, and that run must end with 1, not 3.
    if (outcome.indexKept) return {kIndexKeptStatus, 0, {}};
    if (outcome.errorLogged) return {kErrorsLoggedStatus, 0, {}};
  } catch (const HostError& error) {
    return Failed(screen, error);
  } catch (const std::bad_alloc&) {
    // Given a host error number so that running out of memory ends in the same report as any other
    // failure.
    return Failed(screen, HostError(error_number::kOutOfMemory, "out of memory"));
  } catch (const BuildInterrupted& stop) {
    // No error report for a stop by signal; the status 0 is not used, since RunNelkkey raises the
    // signal before it would return it.
    return {0, stop.signal, {}};
  }
  return {};
}

int RunNelkkey(int argc, const char* const* argv) {
  // SIGXFSZ is ignored too: a file size limit fails the write (the error
  // report, 61) instead of killing the builder.
  InstallSignalHandlers();
  const BuilderCommand command = ReadBuilderCommandLine(CommandLineArguments(argc, argv));
  // A typo never reaches the index: the builder stops before its screen.
  if (command.unknown) {
    std::cerr << UsageErrorText(*command.unknown) << std::flush;
    return kUsageErrorStatus;
  }
  std::unique_ptr<BuilderScreen> screen = StandardOutputIsTerminal()
                                              ? MakeTerminalScreen(WriteStandardOutput)
                                              : MakePlainScreen(WriteStandardOutput);
  const BuilderExit end = RunBuilder(*screen, command);
  // Must come before the message and the raise: it puts the terminal back and writes out the held
  // bytes, which a process ended by a signal would lose, as no destructor runs then.
  screen->Finish();
  if (!end.failure.empty()) std::cerr << "nelkkey: " << end.failure << std::endl;
  if (end.signal != 0) {
    // With the default action back, the raised signal ends the process, so the calling shell sees
    // a stop by signal instead of an exit status.
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  return end.status;
}

}  // namespace nelk
