// The rows a text line takes on the caller's screen.
#include "door/screen_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace nelk {
namespace {

// Rows are the columns divided by the width, rounded up, and at least 1: 200 columns on a width of
// 80 take 3. A width of 0 gives 1 row and does not divide.
TEST(ScreenRows, VisibleColumnsOverTheWidthRoundedUp) {
  const struct {
    const char* what;
    std::string line;
    int width;
    size_t columns;
    size_t rows;
  } kCases[] = {
      {"empty line", "", 80, 0, 1},
      {"short line", "hello", 80, 5, 1},
      {"exactly one row", std::string(80, 'x'), 80, 80, 1},
      {"one column more", std::string(81, 'x'), 80, 81, 2},
      {"200 characters", std::string(200, 'x'), 80, 200, 3},
      {"a narrower screen", std::string(200, 'x'), 40, 200, 5},
      {"colours take no width",
       "\x1b[1;33m" + std::string(80, 'x') + "\x1b[0m", 80, 80, 1},
      {"other CSI sequences", "\x1b[2J\x1b[10;5H\x1b[Kab\x1b[?25l", 80, 2, 1},
      {"short ESC sequences", "\x1b" "7a\x1b(Bb\x1b" "c", 80, 2, 1},
      {"a sequence cut off by the line end", "ab\x1b[1;3", 80, 2, 1},
      {"a byte that ends no sequence", "\x1b[1\xb0x", 80, 2, 1},
      {"tabs go to the next multiple of 8", "a\tb\t\tc", 80, 25, 1},
      {"a tab past a row", std::string(79, 'x') + "\ty", 80, 81, 2},
      {"control bytes and DEL take none", "a\x01\x07\x08\x0c\x7f" "b", 80, 2, 1},
      {"CP437 bytes are one column each", "\xb0\xb1\xb2\xdb\x84\x94", 80, 6, 1},
      {"no width known", std::string(200, 'x'), 0, 200, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Tabs depend on where they stand: in "a\tb\t\tc" the columns run 1, 8, 9, 16, 24, 25. After
    // 79 characters a tab adds just one, so the y behind it is column 81 and starts a second row.
    EXPECT_EQ(c.columns, ScreenColumns(c.line));
    EXPECT_EQ(c.rows, ScreenRows(c.line, c.width));
  }
}

}  // namespace
}  // namespace nelk
