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
  screen.WriteRow(6, kHelpRow6);
  screen.WriteRow(7, kHelpRow7);
  screen.WriteRow(8, kHelpRow8);
}

BuilderExit Failed(BuilderScreen& screen, const HostError& error) {
  ShowErrorReport(screen, error.number());
  return {kErrorReportStatus, 0, error.what()};
}

}  // namespace

BuilderExit RunBuilder(BuilderScreen& screen, std::string_view commandLine, int lastRecordNumber) {
  screen.Start();
  screen.WriteRow(1, kBannerRow);
  screen.WriteRow(2, kNoticeRow);
  const BuilderRequest request = ReadBuilderCommandLine(commandLine);
  if (request == BuilderRequest::kHelp) {
    ShowHelp(screen);
    return {};
  }
  const ItemMode mode = request == BuilderRequest::kBuildSda ? ItemMode::kSda : ItemMode::kTxt;
  try {
    RunBuild({DosDrives{}, &screen, lastRecordNumber}, mode);
  } catch (const HostError& error) {
    return Failed(screen, error);
  } catch (const std::bad_alloc&) {
    return Failed(screen, HostError(error_number::kOutOfMemory, "out of memory"));
  } catch (const BuildInterrupted& stop) {
    return {0, stop.signal, {}};
  }
  return {};
}

int RunNelkkey(int argc, const char* const* argv) {
  // SIGXFSZ is ignored too: a file size limit fails the write (the error
  // report, 61) instead of killing the builder.
  InstallSignalHandlers();
  std::unique_ptr<BuilderScreen> screen = StandardOutputIsTerminal()
                                              ? MakeTerminalScreen(WriteStandardOutput)
                                              : MakePlainScreen(WriteStandardOutput);
  const BuilderExit end = RunBuilder(*screen, CommandLineText(argc, argv));
  screen->Finish();
  if (!end.failure.empty()) std::cerr << "nelkkey: " << end.failure << std::endl;
  if (end.signal != 0) {
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  return end.status;
}

}  // namespace nelk
