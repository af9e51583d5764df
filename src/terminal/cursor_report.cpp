// The terminal's answer to a cursor-position request, taken out of what a caller's line receives.
#include "terminal/cursor_report.h"

#include <cstddef>
#include <utility>

namespace nelk {
namespace {

constexpr char kEsc = '\x1b';
// A report's numbers are short; longer digit runs are no report.
constexpr size_t kLongestReport = 2 + 4 + 1 + 4 + 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits from `from` up to (not including) `to`, as a number.
int NumberOf(const std::string& text, size_t from, size_t to) {
  int number = 0;
  for (size_t i = from; i < to; ++i) number = number * 10 + (text[i] - '0');
  return number;
}

// Row and column of a complete report "ESC [ row ; column R".
CursorPosition PositionOf(const std::string& report) {
  const size_t semicolon = report.find(';');
  return {NumberOf(report, 2, semicolon), NumberOf(report, semicolon + 1, report.size() - 1)};
}

}  // namespace

void CursorReportFilter::Expect(bool on) {
  expecting_ = on;
  if (!on) released_ += std::exchange(pending_, std::string());
}

std::string CursorReportFilter::Feed(std::string_view raw) {
  std::string out = std::exchange(released_, std::string());
  for (const char c : raw) Step(c, out);
  return out;
}

void CursorReportFilter::Step(char c, std::string& out) {
  if (!expecting_ && pending_.empty()) {
    out.push_back(c);
    return;
  }
  pending_.push_back(c);
  const size_t n = pending_.size();
  const bool fits = (n == 1 && c == kEsc) || (n == 2 && c == '[') ||
                    (n > 2 && n <= kLongestReport &&
                     (IsDigit(c) || (c == ';' && pending_.find(';') == n - 1 && n > 3) ||
                      (c == 'R' && pending_.find(';') != std::string::npos &&
                       IsDigit(pending_[n - 2]))));
  if (!fits) {
    // No report: the first byte passes, the rest is looked at again.
    std::string rest = std::move(pending_);
    pending_.clear();
    out.push_back(rest.front());
    for (size_t i = 1; i < rest.size(); ++i) Step(rest[i], out);
    return;
  }
  if (c == 'R') {
    if (reports_.size() < kReportsKept) reports_.push_back(PositionOf(pending_));
    pending_.clear();
  }
}

std::vector<CursorPosition> CursorReportFilter::TakeReports() {
  return std::exchange(reports_, std::vector<CursorPosition>());
}

}  // namespace nelk
