// Tests of the builder's variable texts: numbers, status row, counters, log lines, error row.
#include "builder/builder_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "builder/error_report.h"

namespace nelk {
namespace {

// Pins the builder's texts byte for byte, since blanks are part of them: numbers carry a sign
// position and a trailing blank, and status texts carry blanks that wipe a longer text before
// them. Log lines have no such padding.
TEST(BuilderTextsTest, NumbersHaveASignPositionAndATrailingBlank) {
  EXPECT_EQ(BuilderNumber(0), " 0 ");
  EXPECT_EQ(BuilderNumber(12), " 12 ");
  EXPECT_EQ(BuilderNumber(-5), "-5 ");
  // Two blanks before the 1: one ends the label, the other is the number's sign position.
  EXPECT_EQ(ItemsInDirText(1), "Items in this dir:  1 ");
  EXPECT_EQ(TotalItemsText(1100), "Total items found:  1100 ");
  EXPECT_EQ(ErrorReportText(61), "ERROR 61 ");
}

TEST(BuilderTextsTest, StatusTextsCarryTheirWipingBlanks) {
  std::string reading = "what an earlier, longer item left in the row";
  SetReadingText(reading, "C:\\ITEMS\\", "FOO.TXT");
  EXPECT_EQ(reading, "Reading: C:\\ITEMS\\FOO.TXT" + std::string(25, ' '));
  // The same string is passed again, so this also shows that the old text is replaced and not
  // appended to.
  SetReadingText(reading, "", "FOO.TXT");
  EXPECT_EQ(reading, "Reading: FOO.TXT" + std::string(25, ' '));
  EXPECT_EQ(EmptyDirectoryText("C:\\X\\"), "Empty or illegal directory C:\\X\\" + std::string(10, ' '));
  // The name is filled up to 60 characters: 7 for FOO.TXT and 53 blanks. The 61 characters of the
  // next case get no blank and are not cut.
  EXPECT_EQ(NoTextfileText("FOO.TXT"), "No NELK textfile: FOO.TXT" + std::string(53, ' '));
  EXPECT_EQ(NoTextfileText(std::string(61, 'N')), "No NELK textfile: " + std::string(61, 'N'));
  EXPECT_EQ(kBuildingText, "Building BASE.FIL" + std::string(25, ' '));
  EXPECT_EQ(kClosingText, "Closing BASE.FIL");
}

TEST(BuilderTextsTest, LogLinesNameThePathAndTheFile) {
  EXPECT_EQ(EmptyDirectoryLogLine("C:\\X\\"), "Empty or illegal directory: C:\\X\\");
  EXPECT_EQ(NoTextfileLogLine("C:\\X\\", "A.TXT"), "No NELK textfile: C:\\X\\A.TXT");
  EXPECT_EQ(NoTextfileLogLine("", "A.TXT"), "No NELK textfile: A.TXT");
  EXPECT_EQ(MisfitLogLine("C:\\X\\", "Long name.txt"),
            "Name does not fit the index: C:\\X\\Long name.txt");
}

// Without DIR.FIL the run indexes the current directory, which a message
// names by its host path, never by an empty one.
TEST(BuilderTextsTest, TheCurrentDirectoryIsNamedByItsHostPath) {
  // Starts with the blank that parts it from the path; the case without a path drops that blank
  // with substr(1).
  const std::string why = " (the current directory, which holds no DIR.FIL)";
  EXPECT_EQ(CurrentDirectoryName("/srv/bbs"), "/srv/bbs/" + why);
  // The root already ends in a slash, so no second one is added.
  EXPECT_EQ(CurrentDirectoryName("/"), "/" + why);
  EXPECT_EQ(CurrentDirectoryName(""), why.substr(1));
  EXPECT_EQ(EmptyDirectoryLogLine(CurrentDirectoryName("/srv/bbs")),
            "Empty or illegal directory: /srv/bbs/" + why);
}

TEST(BuilderTextsTest, AKeptIndexSaysWhy) {
  EXPECT_EQ(KeptForDirectoryLine("N:\\ITEMS\\", "/ITEMS", "No such file or directory"),
            "BASE.FIL kept: directory N:\\ITEMS\\ cannot be opened (/ITEMS: No such file or "
            "directory)");
  // Without a host path the parentheses hold the reason alone, with no leading colon.
  EXPECT_EQ(KeptForDirectoryLine("here", "", "Permission denied"),
            "BASE.FIL kept: directory here cannot be opened (Permission denied)");
  EXPECT_EQ(KeptForEmptyIndexLine(40),
            "BASE.FIL kept: the new index would hold no record, the old one holds 40");
}

}  // namespace
}  // namespace nelk
