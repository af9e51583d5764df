// Tests of DIR.FIL as the builder reads it: row numbers, the drive in front, rejected paths, the limit.
#include "builder/dir_file_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared/directory_list.h"
#include "shared/line_reader.h"

namespace nelk {
namespace {

struct Checked {
  CheckedDirectories directories;
  std::vector<std::string> log;
};

// A rejected row's place among the paths.
constexpr const char* kRejected = "<rejected>";

// The paths with each rejected row's place shown as kRejected.
std::vector<std::string> Shown(const CheckedDirectories& directories) {
  std::vector<std::string> paths;
  for (const std::optional<std::string>& path : directories.paths) {
    paths.push_back(path.value_or(kRejected));
  }
  return paths;
}

Checked Check(const std::string& bytes) {
  StringSource source(bytes);
  LineReader lines(source);
  Checked result;
  result.directories = CheckDirectoryLines(
      lines, 'C', [&](std::string_view line) { result.log.emplace_back(line); });
  return result;
}

TEST(DirFileCheckTest, TakesAbsolutePathsAndLogsTheOthersWithTheirRows) {
  struct Case {
    std::string line;
    std::vector<std::string> paths;
    std::string log;  // the row is always 2
  };
  const Case kCases[] = {
      {"C:\\ITEMS\\COOK  Cooking ; note", {"C:\\ITEMS\\COOK\\"}, ""},
      {"   d:\\items", {"d:\\items\\"}, ""},
      {"C:", {"C:\\"}, ""},
      {"C:\\", {"C:\\"}, ""},
      {"\\ITEMS", {"C:\\ITEMS\\"}, ""},
      {"\\", {"C:\\"}, ""},
      {"/srv/bbs/texts", {"C:/srv/bbs/texts\\"}, ""},
      {"C:/ITEMS", {"C:/ITEMS\\"}, ""},
      {"ITEMS", {kRejected}, "Illegal directory name in file DIR.FIL at row 2 : ITEMS\\"},
      {"C:ITEMS", {kRejected}, "Illegal directory name in file DIR.FIL at row 2 : C:ITEMS\\"},
      {"..\\ITEMS;old", {kRejected},
       "Illegal directory name in file DIR.FIL at row 2 : ..\\ITEMS\\"},
      {"\tC:\\ITEMS", {kRejected},
       "Illegal directory name in file DIR.FIL at row 2 : \tC:\\ITEMS\\"},
      {"   ; comment", {}, ""},
      {"", {}, ""},
  };
  for (const Case& c : kCases) {
    const Checked checked = Check("; row 1\r\n" + c.line + "\r\n");
    EXPECT_EQ(Shown(checked.directories), c.paths) << c.line;
    EXPECT_EQ(checked.log, c.log.empty() ? std::vector<std::string>{} : std::vector{c.log})
        << c.line;
    EXPECT_EQ(checked.directories.rejected, !c.log.empty()) << c.line;
  }
}

// The door numbers every row that defines a directory, rejected ones too;
// the builder's numbers must be the same or the door looks in the wrong place.
TEST(DirFileCheckTest, CountsEveryLineAsARowAndARejectedRowKeepsItsNumber) {
  const Checked checked = Check(
      "; items\r\n"
      "; more\r\n"
      "ITEMS\r\n"
      "C:\\A\r\n"
      "\r\n"
      "   \r\n"
      "B\n\r"  // LF CR ends a line as CR LF does
      "C:\\B\n"  // and so does a Linux LF
      "C:\\C\x1a"
      "C:\\NOT-READ\r\n");
  EXPECT_EQ(Shown(checked.directories),
            (std::vector<std::string>{kRejected, "C:\\A\\", kRejected, "C:\\B\\", "C:\\C\\"}));
  EXPECT_EQ(checked.log, (std::vector<std::string>{
                             "Illegal directory name in file DIR.FIL at row 3 : ITEMS\\",
                             "Illegal directory name in file DIR.FIL at row 7 : B\\",
                         }));
}

TEST(DirFileCheckTest, StopsReadingAtThe254thDirectoryRow) {
  std::string bytes;
  for (int n = 1; n <= 300; ++n) bytes += "C:\\D" + std::to_string(n) + "\r\n";
  bytes.insert(0, "REL\r\n");
  bytes += "REL\r\n";
  const Checked checked = Check(bytes);
  ASSERT_EQ(checked.directories.paths.size(), 254u);
  EXPECT_EQ(checked.directories.paths.front(), std::nullopt);
  EXPECT_EQ(checked.directories.paths.back(), "C:\\D253\\");
  EXPECT_EQ(checked.log,
            std::vector<std::string>{"Illegal directory name in file DIR.FIL at row 1 : REL\\"});
}

TEST(DirFileCheckTest, CommentsOnlyGiveNoDirectoryAndNoLogLine) {
  const Checked checked = Check("; one\r\n   ; two\r\n\r\n");
  EXPECT_TRUE(checked.directories.paths.empty());
  EXPECT_TRUE(checked.log.empty());
  EXPECT_FALSE(checked.directories.rejected);
}

// A row past the bound is cut there with a warning and the rows after it
// keep their numbers; a path that fits is taken though its description is
// cut, one cut inside the path is taken as cut (and may be rejected).
TEST(DirFileCheckTest, ALongRowIsCutWithAWarningAndTheRowsGoOn) {
  const std::string longPath = "C:\\" + std::string(kDirectoryLineBytes, 'P');
  const Checked checked =
      Check("C:\\A  " + std::string(3 * kDirectoryLineBytes, 'd') + "\r\n" + longPath + "\r\n" +
            "REL" + std::string(kDirectoryLineBytes, 'R') + "\r\n" + "C:\\B " +
            std::string(kDirectoryLineBytes - 5, 'e') + "\r\n");
  const std::string cutPath = longPath.substr(0, kDirectoryLineBytes) + "\\";
  EXPECT_EQ(Shown(checked.directories),
            (std::vector<std::string>{"C:\\A\\", cutPath, kRejected, "C:\\B\\"}));
  const std::string bound = std::to_string(kDirectoryLineBytes);
  EXPECT_EQ(checked.log,
            (std::vector<std::string>{
                "Warning: line cut in file DIR.FIL at row 1 after " + bound + " bytes",
                "Warning: line cut in file DIR.FIL at row 2 after " + bound + " bytes",
                "Warning: line cut in file DIR.FIL at row 3 after " + bound + " bytes",
                IllegalDirectoryLine(3, "REL" + std::string(kDirectoryLineBytes - 3, 'R') + "\\"),
            }));
  EXPECT_TRUE(checked.directories.rejected);
}

}  // namespace
}  // namespace nelk
