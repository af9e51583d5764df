// The terminal's cursor reports taken out of a caller's input while they are awaited.
#include "terminal/cursor_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelk {
namespace {

using Reports = std::vector<CursorPosition>;

TEST(CursorReportFilter, TakesReportsOutInOrderAndPassesEverythingElse) {
  const struct {
    const char* name;
    std::string raw;
    std::string passed;
    Reports reports;
  } kCases[] = {
      {"a report alone", "\x1b[12;2R", "", {{12, 2}}},
      {"keys around it", "ab\x1b[1;4Rcd", "abcd", {{1, 4}}},
      {"two reports, in order", "\x1b[1;4Rx\x1b[40;100R", "x", {{1, 4}, {40, 100}}},
      {"the largest numbers", "\x1b[999;999R\x1b[1234;5678R", "", {{999, 999}, {1234, 5678}}},
      {"an arrow key is no report", "\x1b[A", "\x1b[A", {}},
      {"no column", "\x1b[12R", "\x1b[12R", {}},
      {"no row", "\x1b[;2R", "\x1b[;2R", {}},
      {"a long number", "\x1b[123456789;2R", "\x1b[123456789;2R", {}},
      {"an ESC starting again", "\x1b\x1b[3;7R", "\x1b", {{3, 7}}},
      {"typed Enter", "\r", "\r", {}},
  };
  for (const auto& c : kCases) {
    CursorReportFilter filter;
    filter.Expect(true);
    EXPECT_EQ(filter.Feed(c.raw), c.passed) << c.name;
    EXPECT_EQ(filter.TakeReports(), c.reports) << c.name;
    EXPECT_EQ(filter.TakeReports(), Reports{}) << c.name;
  }
}

TEST(CursorReportFilter, ASplitReportIsCompletedAndNothingIsTakenWhenNotAwaited) {
  const std::string raw = "x\x1b[24;2Ry";
  for (size_t cut = 0; cut <= raw.size(); ++cut) {
    CursorReportFilter filter;
    filter.Expect(true);
    const std::string first = filter.Feed(raw.substr(0, cut));
    EXPECT_EQ(first + filter.Feed(raw.substr(cut)), "xy") << cut;
    EXPECT_EQ(filter.TakeReports(), (Reports{{24, 2}})) << cut;
  }
  CursorReportFilter idle;
  EXPECT_EQ(idle.Feed(raw), raw);
  EXPECT_EQ(idle.TakeReports(), Reports{});
  // Stopping in the middle of a report passes on what had come of it.
  CursorReportFilter stopped;
  stopped.Expect(true);
  EXPECT_EQ(stopped.Feed("a\x1b[2"), "a");
  stopped.Expect(false);
  EXPECT_EQ(stopped.Feed(";2R"), "\x1b[2;2R");
}

// A terminal that floods the line with reports while one is awaited fills
// no memory: the first few are kept, the rest taken out and dropped.
TEST(CursorReportFilter, ReportsBeyondTheFewKeptAreDropped) {
  CursorReportFilter filter;
  filter.Expect(true);
  std::string flood;
  for (int i = 1; i <= 1000; ++i) flood += "\x1b[" + std::to_string(i) + ";1R";
  EXPECT_EQ(filter.Feed(flood + "k"), "k");
  const Reports kept = filter.TakeReports();
  ASSERT_EQ(kept.size(), CursorReportFilter::kReportsKept);
  EXPECT_EQ(kept.front(), (CursorPosition{1, 1}));
  EXPECT_EQ(kept.back(), (CursorPosition{static_cast<int>(CursorReportFilter::kReportsKept), 1}));
}

}  // namespace
}  // namespace nelk
