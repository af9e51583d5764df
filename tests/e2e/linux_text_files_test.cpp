// Text files written the Linux way (LF line ends): DIR.FIL, items and screens, for both programs.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/finished_run.h"
#include "harness/printable_bytes.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 15s;

std::string LfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A sysop's first DIR.FIL from a here-document, a second line added by echo,
// items and screens saved by an ordinary editor: the index and the door read
// them as they read the same files with CR LF, and both number the rows alike.
TEST(LinuxTextFiles, AreIndexedAndShownAsTheirCrLfTwinsAre) {
  const ScratchDir dir;
  WriteOperatorFiles(dir);
  // Every operator file with LF line ends, as an editor of today saves it.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    std::string bytes = dir.ReadFile(name).value_or("");
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) {
      bytes.erase(at, 1);
    }
    dir.WriteFile(name, bytes);
  }
  dir.WriteFile("DIR.FIL", LfLines({"; the library", "D:\\ITEMS  The test items"}) +
                               "D:\\MORE  More items\n");
  const std::vector<std::string> text = {"first text line", "the sourdough starter",
                                         "last line"};
  dir.WriteFile("items/LINUX.TXT", LfLines({"bread, sourdough", "Bread the Linux way"}) +
                                       LfLines(text));
  dir.WriteFile("more/DOS.TXT", CrLfLines({"bread, rye", "Bread the DOS way"}) + CrLfLines(text));
  const FinishedRun build = RunToEnd(BoardBuilder(dir));
  ASSERT_EQ(build.status, Exited(0)) << build.diagnostics << Printable(build.screen);
  EXPECT_EQ(dir.ReadFile("NELKKEY.LOG").value_or(""), "");
  EXPECT_EQ(dir.ReadFile("BASE.FIL").value_or(""),
            IndexRecordBytes("BLINUX.TXT", "BREAD,SOURDOUGH", "Bread the Linux way") +
                IndexRecordBytes("CDOS.TXT", "BREAD,RYE", "Bread the DOS way"));

  DoorProcess door(BoardDoor(dir, LineKind::kTelnetSocketNoTerminal, {"-P3", "-ASC"}));
  const auto view = [](const std::string& number, const std::string& header) {
    return Script{{"List? ", number + "\r"},
                  {header, ""},
                  {"first text line\n\rthe sourdough starter\n\rlast line\n\r", ""},
                  {"End? ", "Q\r"}};
  };
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       Join({{{"Set? ", "1\r"}, {"Choice? ", "L\r"}},
                             view("1", "File: LINUX.TXT    (in The test items)"),
                             view("2", "File: DOS.TXT      (in More items)"),
                             {{"List? ", "Q\r"},
                              {"Choice? ", "F\r"},
                              {"Words? ", "sourdough starter\r"},
                              {" 2 found. List? ", "N\r"},
                              {"Words? ", "\r"},
                              {"Choice? ", "G\r"},
                              {"Log off? ", "Y\r"}}})));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
}

}  // namespace
}  // namespace nelk
