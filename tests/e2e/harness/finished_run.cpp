// A program run to its end under the harness: its status, local screen and diagnostics.
#include "harness/finished_run.h"

#include <gtest/gtest.h>

#include <chrono>

#include "harness/test_board.h"

namespace nelk {

FinishedRun RunToEnd(const DoorOptions& options) {
  DoorProcess run(options);
  FinishedRun end;
  end.status = run.WaitExit(std::chrono::seconds(60));
  end.screen = run.LocalScreenBytes();
  end.diagnostics = run.DiagnosticBytes();
  EXPECT_TRUE(NoSanitizerReport(run));
  return end;
}

}  // namespace nelk
