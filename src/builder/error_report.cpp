// The error report that ends a failed run: "ERROR" and the error number in row 23, exit status 1.
#include "builder/error_report.h"

#include "builder/builder_texts.h"

namespace nelk {

namespace {
constexpr int kErrorRow = 23;
}  // namespace

std::string ErrorReportText(int number) { return "ERROR" + BuilderNumber(number); }

void ShowErrorReport(BuilderScreen& screen, int number) {
  screen.WriteRow(kErrorRow, ErrorReportText(number));
}

}  // namespace nelk
