// DIR.FIL rows numbered alike by the builder and the door, also after a row the builder rejects.
#include <chrono>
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

// The second row (a relative path) is rejected and keeps its number: the
// third row's items get letter D, and the door, counting every row, finds
// them in the third row's directory. Comments and empty rows count for
// neither program.
TEST(DirFileRows, ARejectedRowKeepsItsNumberForTheBuilderAndTheDoor) {
  const ScratchDir dir;
  WriteOperatorFiles(dir);
  dir.WriteFile("DIR.FIL", CrLfLines({"; the library", "D:\\ITEMS  The test items", "",
                                      "   ; old items", "OLD  Relative, rejected", "   ",
                                      "D:\\MORE  More items"}));
  const std::vector<std::string> text = {"first text line", "the sourdough starter",
                                         "last line"};
  dir.WriteFile("items/FIRST.TXT", CrLfLines({"bread, wheat", "Bread of row one"}) +
                                       CrLfLines(text));
  dir.WriteFile("more/THIRD.TXT", CrLfLines({"bread, rye", "Bread of row three"}) +
                                      CrLfLines(text));
  dir.WriteFile("OLD/THIRD.TXT", CrLfLines({"wrong", "The wrong directory"}) +
                                     CrLfLines({"not this one"}));
  DoorOptions builder = BoardDoor(dir, LineKind::kLocalPipes, {});
  builder.program = kBuilderBinary;
  const FinishedRun build = RunToEnd(builder);
  ASSERT_EQ(build.status, Exited(3)) << build.diagnostics << Printable(build.screen);
  EXPECT_EQ(dir.ReadFile("NELKKEY.LOG").value_or(""),
            CrLfLines({"Illegal directory name in file DIR.FIL at row 5 : OLD\\"}));
  EXPECT_EQ(dir.ReadFile("BASE.FIL").value_or(""),
            IndexRecordBytes("BFIRST.TXT", "BREAD,WHEAT", "Bread of row one") +
                IndexRecordBytes("DTHIRD.TXT", "BREAD,RYE", "Bread of row three"));

  // The door opens the third row's item from D:\MORE, not from OLD.
  DoorProcess door(BoardDoor(dir, LineKind::kTelnetSocketNoTerminal, {"-P3", "-ASC"}));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Set? ", "1\r"},
                        {"Choice? ", "L\r"},
                        {"List? ", "2\r"},
                        {"File: THIRD.TXT    (in More items)", ""},
                        {"About: Bread of row three", ""},
                        {"first text line\n\rthe sourdough starter\n\rlast line\n\r", ""},
                        {"End? ", "Q\r"},
                        {"List? ", "1\r"},
                        {"File: FIRST.TXT    (in The test items)", ""},
                        {"End? ", "Q\r"},
                        {"List? ", "Q\r"},
                        {"Choice? ", "G\r"},
                        {"Log off? ", "Y\r"}}));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
}

}  // namespace
}  // namespace nelk
