// The terminal's answer to a cursor-position request, taken out of what a caller's line receives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nelk {

/// Where a terminal reports its cursor: row and column, from 1.
struct CursorPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

/// While the door waits for a terminal's cursor reports (ESC [ row ; column
/// R, the answer to ESC [6n), takes such reports out of the received bytes
/// and keeps them in order; every other byte passes in order. A report split
/// between two calls is completed by the next; bytes that turn out to be no
/// report pass as they came.
class CursorReportFilter {
 public:
  /// The door asks a few questions at a time: reports beyond this many
  /// before they are taken are still taken out of the input, but dropped.
  static constexpr size_t kReportsKept = 8;

  /// Starts or stops taking reports out; stopping passes on a report begun.
  void Expect(bool on);
  /// The received bytes without the reports.
  std::string Feed(std::string_view raw);
  /// The reports since the previous call, in the order they came.
  std::vector<CursorPosition> TakeReports();

 private:
  /// Takes one byte; appends to out what is known to be no report.
  void Step(char c, std::string& out);

  bool expecting_ = false;
  std::string pending_;   // the start of what may be a report
  std::string released_;  // what was pending when the wait ended, passed on next
  std::vector<CursorPosition> reports_;
};

}  // namespace nelk
