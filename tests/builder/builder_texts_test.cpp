// Tests of the builder's variable texts: numbers, status row, counters, log lines, error row.
#include "builder/builder_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "builder/error_report.h"

namespace nelk {
namespace {

// Fixes the builder's variable texts byte for byte, blanks included. Numbers come first, as the
// counters and the error row contain them: the place before the digits holds a blank or a minus
// sign, so a counter shows two blanks before 1. Status texts end in blanks that wipe a longer text
// from the row, while log lines carry none.
TEST(BuilderTextsTest, NumbersHaveASignPositionAndATrailingBlank) {
  EXPECT_EQ(BuilderNumber(0), " 0 ");
  EXPECT_EQ(BuilderNumber(12), " 12 ");
  EXPECT_EQ(BuilderNumber(-5), "-5 ");
  EXPECT_EQ(ItemsInDirText(1), "Items in this dir:  1 ");
  EXPECT_EQ(TotalItemsText(1100), "Total items found:  1100 ");
  EXPECT_EQ(ErrorReportText(61), "ERROR 61 ");
}

TEST(BuilderTextsTest, StatusTextsCarryTheirWipingBlanks) {
  // Starts with old text to show that SetReadingText replaces the string and does not append to
  // it.
  std::string reading = "what an earlier, longer item left in the row";
  SetReadingText(reading, "C:\\ITEMS\\", "FOO.TXT");
  EXPECT_EQ(reading, "Reading: C:\\ITEMS\\FOO.TXT" + std::string(25, ' '));
  SetReadingText(reading, "", "FOO.TXT");
  EXPECT_EQ(reading, "Reading: FOO.TXT" + std::string(25, ' '));
  EXPECT_EQ(EmptyDirectoryText("C:\\X\\"), "Empty or illegal directory C:\\X\\" + std::string(10, ' '));
  EXPECT_EQ(EmptyDirectoryText(""), "Empty or illegal directory " + std::string(10, ' '));
  // Name and blanks fill 60 columns together, here 7 and 53. The name of 61 characters below gets
  // no blanks and is not cut.
  EXPECT_EQ(NoTextfileText("FOO.TXT"), "No NELK textfile: FOO.TXT" + std::string(53, ' '));
  EXPECT_EQ(NoTextfileText(std::string(61, 'N')), "No NELK textfile: " + std::string(61, 'N'));
  EXPECT_EQ(kBuildingText, "Building BASE.FIL" + std::string(25, ' '));
  EXPECT_EQ(kClosingText, "Closing BASE.FIL");
}

TEST(BuilderTextsTest, LogLinesNameThePathAndTheFile) {
  EXPECT_EQ(EmptyDirectoryLogLine("C:\\X\\"), "Empty or illegal directory: C:\\X\\");
  EXPECT_EQ(EmptyDirectoryLogLine(""), "Empty or illegal directory: ");
  // Path and name are joined as they are, so the path must bring its own closing backslash.
  EXPECT_EQ(NoTextfileLogLine("C:\\X\\", "A.TXT"), "No NELK textfile: C:\\X\\A.TXT");
  EXPECT_EQ(NoTextfileLogLine("", "A.TXT"), "No NELK textfile: A.TXT");
  EXPECT_EQ(MisfitLogLine("C:\\X\\", "Long name.txt"),
            "Name does not fit the index: C:\\X\\Long name.txt");
}

}  // namespace
}  // namespace nelk
