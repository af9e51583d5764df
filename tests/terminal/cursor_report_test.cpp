// The terminal's cursor report taken out of a caller's input while it is awaited.
#include "terminal/cursor_report.h"

#include <gtest/gtest.h>

#include <string>

namespace nelk {
namespace {

TEST(CursorReportFilter, TakesReportsOutAndPassesEverythingElse) {
  const struct {
    const char* name;
    std::string raw;
    std::string passed;
    std::optional<int> column;
  } kCases[] = {
      {"a report alone", "\x1b[12;2R", "", 2},
      {"keys around it", "ab\x1b[1;4Rcd", "abcd", 4},
      {"the last report counts", "\x1b[1;4R\x1b[1;2R", "", 2},
      {"an arrow key is no report", "\x1b[A", "\x1b[A", std::nullopt},
      {"no column", "\x1b[12R", "\x1b[12R", std::nullopt},
      {"no row", "\x1b[;2R", "\x1b[;2R", std::nullopt},
      {"a long number", "\x1b[123456789;2R", "\x1b[123456789;2R", std::nullopt},
      {"an ESC starting again", "\x1b\x1b[3;7R", "\x1b", 7},
      {"typed Enter", "\r", "\r", std::nullopt},
  };
  for (const auto& c : kCases) {
    CursorReportFilter filter;
    filter.Expect(true);
    EXPECT_EQ(filter.Feed(c.raw), c.passed) << c.name;
    EXPECT_EQ(filter.TakeColumn(), c.column) << c.name;
    EXPECT_EQ(filter.TakeColumn(), std::nullopt) << c.name;
  }
}

TEST(CursorReportFilter, ASplitReportIsCompletedAndNothingIsTakenWhenNotAwaited) {
  const std::string raw = "x\x1b[24;2Ry";
  for (size_t cut = 0; cut <= raw.size(); ++cut) {
    CursorReportFilter filter;
    filter.Expect(true);
    const std::string first = filter.Feed(raw.substr(0, cut));
    EXPECT_EQ(first + filter.Feed(raw.substr(cut)), "xy") << cut;
    EXPECT_EQ(filter.TakeColumn(), 2) << cut;
  }
  CursorReportFilter idle;
  EXPECT_EQ(idle.Feed(raw), raw);
  EXPECT_EQ(idle.TakeColumn(), std::nullopt);
  // Stopping in the middle of a report passes on what had come of it.
  CursorReportFilter stopped;
  stopped.Expect(true);
  EXPECT_EQ(stopped.Feed("a\x1b[2"), "a");
  stopped.Expect(false);
  EXPECT_EQ(stopped.Feed(";2R"), "\x1b[2;2R");
}

}  // namespace
}  // namespace nelk
