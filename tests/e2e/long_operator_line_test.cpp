// Gigabyte lines in DIR.FIL, the operator's files and the caller file: bounded memory, a logged cut.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/process_memory.h"
#include "harness/test_board.h"
#include "harness/unique_fd.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

constexpr off_t kGiB = off_t{1} << 30;
constexpr size_t kMiB = size_t{1} << 20;
// The long line: a 1 GiB hole (NULs that take no disk), then this much text.
constexpr size_t kTextAfterHole = 96 * kMiB;
// The most either program may hold at its peak, a sanitizer build's baseline
// included; holding the line took more than the text after the hole.
constexpr long kPeakLimitKib = 64 * 1024;
constexpr auto kBound = 30s;

// Rewrites the file of the board so that line `line` (from 1) runs on, before
// its line end, through a 1 GiB hole and then kTextAfterHole bytes of text.
void MakeLineLong(const ScratchDir& dir, const std::string& name, int line) {
  const std::string path = dir.PathOf(name);
  const std::string bytes = dir.ReadFile(name).value_or("");
  size_t at = 0;
  for (int n = 0; n < line; ++n) at = bytes.find("\r\n", n == 0 ? 0 : at + 2);
  ASSERT_NE(at, std::string::npos) << name << " has no line " << line;
  const UniqueFd fd(open(path.c_str(), O_WRONLY | O_TRUNC));
  ASSERT_GE(fd.get(), 0) << path;
  ASSERT_EQ(write(fd.get(), bytes.data(), at), static_cast<ssize_t>(at));
  ASSERT_GE(lseek(fd.get(), kGiB, SEEK_CUR), 0);
  const std::string text(kMiB, 'w');
  for (size_t written = 0; written < kTextAfterHole; written += text.size()) {
    ASSERT_EQ(write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  const std::string rest = bytes.substr(at);
  ASSERT_EQ(write(fd.get(), rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
}

struct LongLineCase {
  const char* what;
  std::string file;
  int line;
};

// Each file with a line made long; a call that reads every one of them
// (logo, menu, area list, log-off) goes on as with short lines, the cut is
// logged, and the door's peak memory stays under the bound.
TEST(LongOperatorLine, EveryFileTheDoorReadsKeepsItsMemoryAndLogsTheCut) {
  const LongLineCase kCases[] = {
      {"a DIR.FIL comment line", "DIR.FIL", 1},
      {"a DIR.FIL description", "DIR.FIL", 2},
      {"a menu screen line", "MENU_A.ANS", 2},
      {"a prompt line", "LINES_A.FIL", 39},
      {"a colour", "COLOR.FIL", 4},
      {"a logo line", "LOGO.ANS", 2},
      {"the exit screen", "EXIT.ANS", 1},
      {"the area list", "AREAS_A.TXT", 1},
      {"the caller file", "BBS.ANS", 1},
  };
  for (const LongLineCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteBoard(dir, NumberedItems(3));
    MakeLineLong(dir, c.file, c.line);
    DoorProcess door(BoardDoor(dir, LineKind::kTelnetSocketNoTerminal, {"-P3"}));
    ASSERT_TRUE(Converse(door, Side::kCaller,
                         {{"Set? ", "1\r"},
                          {"Choice? ", "K\r"},
                          {"The areas", ""},
                          {"Keywords? ", "common\r"},
                          {" 3 found. List? ", "N\r"},
                          {"Keywords? ", "\r"},
                          {"Choice? ", "G\r"},
                          {"Log off? ", "Y\r"}},
                         kBound));
    const long peak = PeakMemoryUntilExit(door, kBound);
    ASSERT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
    EXPECT_LT(peak, kPeakLimitKib) << "peak " << peak << " KiB";
    EXPECT_TRUE(NoSanitizerReport(door));
    const std::vector<std::string> log = DoorLogTexts(dir.path());
    const std::string cut = "Line cut: " + c.file + " line " + std::to_string(c.line);
    // Logged once, though the menu and the area list are read twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), cut), 1) << testing::PrintToString(log);
    EXPECT_EQ(log.back(), "* OFFLINE *");
  }
}

// A logo of millions of short lines is shown as it is read: the door holds
// one line of it, not the whole screen, until its last line, the question.
TEST(LongOperatorLine, ALogoOfMillionsOfLinesIsShownWithoutHoldingIt) {
  constexpr size_t kLogoLines = 3'000'000;
  ScratchDir dir;
  WriteBoard(dir, NumberedItems(3));
  std::string logo = "1\r\n";
  logo.reserve(kLogoLines * 3 + 16);
  for (size_t n = 0; n < kLogoLines; ++n) logo += "x\r\n";
  logo += "Set?\r\n";
  dir.WriteFile("LOGO.ANS", logo);
  DoorProcess door(BoardDoor(dir, LineKind::kTelnetSocketNoTerminal, {"-P3"}));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Set? ", "1\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}, kBound));
  const long peak = PeakMemoryUntilExit(door, kBound);
  ASSERT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  EXPECT_LT(peak, kPeakLimitKib) << "peak " << peak << " KiB";
  EXPECT_TRUE(NoSanitizerReport(door));
}

// The builder keeps its memory on the same DIR.FIL lines, indexes the
// directory as with short lines and warns of the cut without failing.
TEST(LongOperatorLine, TheBuilderKeepsItsMemoryOnLongDirFileLines) {
  for (const int line : {1, 2}) {
    SCOPED_TRACE("line " + std::to_string(line));
    ScratchDir dir;
    WriteBoard(dir, NumberedItems(3));
    const std::string base = dir.ReadFile("BASE.FIL").value_or("");
    MakeLineLong(dir, "DIR.FIL", line);
    DoorProcess builder(BoardBuilder(dir));
    const long peak = PeakMemoryUntilExit(builder, kBound);
    ASSERT_EQ(builder.WaitExit(kBound), Exited(0)) << builder.Describe();
    EXPECT_LT(peak, kPeakLimitKib) << "peak " << peak << " KiB";
    EXPECT_TRUE(NoSanitizerReport(builder));
    EXPECT_EQ(dir.ReadFile("BASE.FIL").value_or("").size(), base.size());
    EXPECT_NE(dir.ReadFile("NELKKEY.LOG")
                  .value_or("")
                  .find("Warning: line cut in file DIR.FIL at row " + std::to_string(line) +
                        " after 8192 bytes\r\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace nelk
