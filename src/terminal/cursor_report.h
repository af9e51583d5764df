// The terminal's answer to a cursor-position request, taken out of what a caller's line receives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nelk {

/// While the door waits for a terminal's cursor report (ESC [ row ; column R,
/// the answer to ESC [6n), takes such reports out of the received bytes and
/// keeps the column of the last one; every other byte passes in order. A
/// report split between two calls is completed by the next; bytes that turn
/// out to be no report pass as they came.
class CursorReportFilter {
 public:
  /// Starts or stops taking reports out; stopping passes on a report begun.
  void Expect(bool on);
  /// The received bytes without the reports.
  std::string Feed(std::string_view raw);
  /// The column of the last report since the previous call, taken once.
  std::optional<int> TakeColumn();

 private:
  /// Takes one byte; appends to out what is known to be no report.
  void Step(char c, std::string& out);

  bool expecting_ = false;
  std::string pending_;   // the start of what may be a report
  std::string released_;  // what was pending when the wait ended, passed on next
  std::optional<int> column_;
};

}  // namespace nelk
