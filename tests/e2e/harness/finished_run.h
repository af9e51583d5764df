// A program run to its end under the harness: its status, local screen and diagnostics.
#pragma once

#include <optional>
#include <string>

#include "harness/door_process.h"
#include "harness/exit_status.h"

namespace nelk {

/// What a program run to its end left behind.
struct FinishedRun {
  std::optional<ExitStatus> status;  // nothing when it did not end within the bound
  std::string screen;                // everything its local screen received
  std::string diagnostics;           // everything it wrote to descriptor 2
};

/// Starts the program with the options and waits up to 60 s for its end; a
/// sanitizer report in its diagnostics fails the calling test.
FinishedRun RunToEnd(const DoorOptions& options);

}  // namespace nelk
