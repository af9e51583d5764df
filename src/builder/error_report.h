// The error report that ends a failed run: "ERROR" and the error number in row 23, exit status 1.
#pragma once

#include <string>

#include "builder/builder_screen.h"

namespace nelk {

/// The exit status of a run ended by the error report: a failed build is
/// never reported to a batch file or cron job as success.
inline constexpr int kErrorReportStatus = 1;

/// The text of the error row: "ERROR", the number with its sign position, a blank.
std::string ErrorReportText(int number);

/// Writes the error report into row 23 (not cleared first).
void ShowErrorReport(BuilderScreen& screen, int number);

}  // namespace nelk
