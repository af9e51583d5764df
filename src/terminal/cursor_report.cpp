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

// The column of a complete report "ESC [ row ; column R".
int ColumnOf(const std::string& report) {
  const size_t semicolon = report.find(';');
  int column = 0;
  for (size_t i = semicolon + 1; i + 1 < report.size(); ++i) {
    column = column * 10 + (report[i] - '0');
  }
  return column;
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
    column_ = ColumnOf(pending_);
    pending_.clear();
  }
}

std::optional<int> CursorReportFilter::TakeColumn() { return std::exchange(column_, std::nullopt); }

}  // namespace nelk
