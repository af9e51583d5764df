// An uploader's FIFOs, devices and links out of the library in an item directory, met for real.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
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
using Clock = std::chrono::steady_clock;

// The door answers within a few seconds whatever an item is; the builder,
// whose run takes well under a second, gets the harness's bound.
constexpr auto kAnswerBound = 5s;
constexpr auto kEndBound = 5s;

// What stands in the secret file outside the library, made to look like a
// password file's first line; none of it may reach BASE.FIL or a caller.
constexpr std::string_view kSecret = "SECRETHASH";

// An item of the board with the text the full-text searches look for.
BoardItem HarbourItem(const std::string& name) {
  return PlainItem(name, "COMMON", "Title " + name, {"text of " + name, "the harbour at dawn"});
}

// The board (home and index directory, drive D) with DIR.FIL's two
// directories D:\ITEMS (ITEM1 to ITEM4) and D:\MORE (OTHER), and a
// directory outside the library holding the secret. The uploader has put
// into ITEMS a FIFO, a link to /dev/zero, a link to the secret, a link to
// the home's menu, and a link to the item of MORE.
class HostileUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteOperatorFiles(board_);
    board_.WriteFile("DIR.FIL", CrLfLines({"D:\\ITEMS  " + std::string(board::kItemsDescription),
                                           "D:\\MORE  More items"}));
    for (const char* name : {"ITEM1.TXT", "ITEM2.TXT", "ITEM3.TXT", "ITEM4.TXT"}) {
      board_.WriteFile(std::string("items/") + name, HarbourItem(name).file);
    }
    board_.WriteFile("more/OTHER.TXT", HarbourItem("OTHER.TXT").file);
    outside_.WriteFile("shadow", "root:$6$" + std::string(kSecret) +
                                     ":19000:0:99999:7:::\nharbour " + std::string(kSecret) +
                                     "\n");
    board_.MakeFifo("items/FIFO.TXT");
    board_.MakeLink("/dev/zero", "items/ZERO.TXT");
    board_.MakeLink(outside_.PathOf("shadow"), "items/SHADOW.TXT");
    board_.MakeLink(board_.PathOf("MENU_A.ANS"), "items/MENU.TXT");
    board_.MakeLink(board_.PathOf("more/OTHER.TXT"), "items/SHARED.TXT");
  }

  FinishedRun RunBuilder() const {
    DoorOptions options = BoardDoor(board_, LineKind::kLocalPipes, {});
    options.program = kBuilderBinary;
    return RunToEnd(options);
  }

  // Indexes the board, then puts in place of ITEM2, ITEM3 and ITEM4 a FIFO,
  // a link to /dev/zero and a link to the secret.
  void IndexAndSwap() const {
    const FinishedRun built = RunBuilder();
    ASSERT_EQ(built.status, Exited(3)) << built.diagnostics;  // the skipped links
    board_.MakeFifo("items/ITEM2.TXT");
    board_.MakeLink("/dev/zero", "items/ITEM3.TXT");
    board_.MakeLink(outside_.PathOf("shadow"), "items/ITEM4.TXT");
  }

  ScratchDir board_;
  ScratchDir outside_;
};

// The keys of BASE.FIL's records, trailing blanks removed.
std::vector<std::string> IndexKeys(const std::string& base) {
  std::vector<std::string> keys;
  for (size_t at = 0; at + 143 <= base.size(); at += 143) {
    std::string key = base.substr(at, 13);
    key.erase(key.find_last_not_of(' ') + 1);
    keys.push_back(key);
  }
  return keys;
}

TEST_F(HostileUploadTest, TheBuilderIndexesOnlyItemsOfTheLibraryAndNamesTheOtherLinks) {
  const FinishedRun end = RunBuilder();
  // The skipped links are logged: the index is written, with status 3.
  ASSERT_EQ(end.status, Exited(3)) << end.diagnostics;
  const std::string base = board_.ReadFile("BASE.FIL").value_or("");
  EXPECT_EQ(IndexKeys(base),
            (std::vector<std::string>{"BITEM1.TXT", "BITEM2.TXT", "BITEM3.TXT", "BITEM4.TXT",
                                      "BSHARED.TXT", "COTHER.TXT"}));
  EXPECT_EQ(base.find(kSecret), std::string::npos);
  EXPECT_EQ(base.find(board::kMenuKeys), std::string::npos);
  EXPECT_EQ(board_.ReadFile("NELKKEY.LOG"),
            CrLfLines({"Link skipped, not an item of the library: D:\\ITEMS\\MENU.TXT",
                       "Link skipped, not an item of the library: D:\\ITEMS\\SHADOW.TXT",
                       "Link skipped, not an item of the library: D:\\ITEMS\\ZERO.TXT",
                       "Not a regular file: D:\\ITEMS\\FIFO.TXT"}));
  EXPECT_NE(end.screen.find("Please check NELKKEY.LOG"), std::string::npos) << end.screen;
}

// What a caller does with the swapped items: opens each by name, then
// searches their texts. Every step is answered within the bound.
Script OpenAndSearch() {
  return {
      {"Set? ", "1\r"},
      {"Choice? ", "O\r"},
      {"Name? ", "item2\r"},
      {std::string(board::kMissingFile), "\r"},
      {"Name? ", "item3\r"},
      {std::string(board::kMissingFile), "\r"},
      {"Name? ", "item4\r"},
      {std::string(board::kMissingFile), "\r"},
      {"Name? ", "shared\r"},  // the link to the item of D:\MORE is read
      {"the harbour at dawn", ""},
      {"End? ", "Q\r"},
      {"Name? ", "\r"},
      {"Choice? ", "F\r"},
      {"Words? ", "harbour\r"},
      {" 3 found. List? ", "N\r"},  // ITEM1, SHARED and OTHER
      {"Words? ", "\r"},
      {"Choice? ", "G\r"},
      {"Log off? ", "Y\r"},
      {"Bye", ""},
  };
}

TEST_F(HostileUploadTest, ItemsSwappedAfterIndexingAreNotThereForTheCaller) {
  IndexAndSwap();
  for (const LineKind line : {LineKind::kStdioPty, LineKind::kTelnetSocket}) {
    const bool stdio = line == LineKind::kStdioPty;
    SCOPED_TRACE(stdio ? "stdio" : "telnet");
    std::filesystem::remove(board_.PathOf("NELK.LOG"));
    DoorProcess door(BoardDoor(board_, line, {stdio ? "-P0" : "-P3", "-ASC"}));
    ASSERT_TRUE(Converse(door, Side::kCaller, OpenAndSearch(), kAnswerBound));
    EXPECT_EQ(door.WaitExit(kEndBound), Exited(0));
    EXPECT_EQ(door.CallerBytes().find(kSecret), std::string::npos)
        << Printable(door.CallerBytes());
    const std::vector<std::string> log = DoorLogTexts(board_.path());
    for (const char* name : {"ITEM2.TXT", "ITEM3.TXT", "ITEM4.TXT"}) {
      const std::string path = std::string("D:\\ITEMS\\") + name;
      const std::string scan = "Scan: File '" + path + "' not found, run NELKKEY.EXE";
      EXPECT_EQ(std::count(log.begin(), log.end(), "File not found: " + path), 1) << name;
      EXPECT_EQ(std::count(log.begin(), log.end(), scan), 1) << name;
    }
    EXPECT_TRUE(NoSanitizerReport(door));
  }
}

// How a call ends, and what the door leaves then.
struct CallEnd {
  const char* name;
  bool hangUp;  // else SIGTERM
  ExitStatus status;
  std::string log;
};

// Runs a full-text search that meets ITEM2 and ends the call as told, at
// once after the words or once the search has had the time to reach ITEM2.
// The door must end within a few seconds, as it ends any call.
void EndDuringTheSearch(const ScratchDir& board, LineKind line, const CallEnd& end,
                        std::chrono::milliseconds delay) {
  const bool stdio = line == LineKind::kStdioPty;
  SCOPED_TRACE(std::string(stdio ? "stdio, " : "telnet, ") + end.name + " after " +
               std::to_string(delay.count()) + " ms");
  std::filesystem::remove(board.PathOf("NELK.LOG"));
  DoorProcess door(BoardDoor(board, line, {stdio ? "-P0" : "-P3", "-ASC"}));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Set? ", "1\r"}, {"Choice? ", "F\r"}, {"Words? ", "harbour\r"}},
                       kAnswerBound));
  door.Drain(delay);
  const auto from = Clock::now();
  if (end.hangUp) {
    door.HangUp();
  } else {
    kill(door.pid(), SIGTERM);
  }
  const std::optional<ExitStatus> status = door.WaitExit(kEndBound);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from);
  ASSERT_TRUE(status) << "still running " << took.count() << " ms after the end came";
  EXPECT_EQ(*status, end.status);
  const std::vector<std::string> log = DoorLogTexts(board.path());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), end.log);
  EXPECT_TRUE(NoSanitizerReport(door));
}

// ITEM2 swapped for a FIFO (whose open would wait for a writer for good) or
// for a link to /dev/zero (whose reading would never end).
TEST_F(HostileUploadTest, AHangUpOrSigtermDuringTheSearchEndsTheDoor) {
  const FinishedRun built = RunBuilder();
  ASSERT_EQ(built.status, Exited(3)) << built.diagnostics;  // the skipped links
  const CallEnd kEnds[] = {{"hang-up", true, Exited(0), "-- CARRIER DROPPED --"},
                           {"SIGTERM", false, KilledBy(SIGTERM), "-- ENDED BY SIGTERM --"}};
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "ITEM2 a FIFO" : "ITEM2 a link to /dev/zero");
    if (fifo) {
      board_.MakeFifo("items/ITEM2.TXT");
    } else {
      board_.MakeLink("/dev/zero", "items/ITEM2.TXT");
    }
    for (const LineKind line : {LineKind::kStdioPty, LineKind::kTelnetSocket}) {
      for (const CallEnd& end : kEnds) {
        for (const std::chrono::milliseconds delay : {0ms, 500ms}) {
          EndDuringTheSearch(board_, line, end, delay);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// DIR.FIL lists D:\UP, which uploaders can write, and D:\UP\SUB below it.
// After indexing, an uploader (nobody, not root and not the door's user)
// puts in SUB's place a link to a directory outside the library that holds
// a file of an indexed name: neither the door nor the builder follows it.
class SwappedDirectoryTest : public HostileUploadTest {
 protected:
  static constexpr uid_t kUploader = 65534;

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "making a link of another user takes root";
    WriteOperatorFiles(board_);
    board_.WriteFile("DIR.FIL", CrLfLines({"D:\\UP  Uploads", "D:\\UP\\SUB  Below the uploads"}));
    board_.WriteFile("up/UPLOAD.TXT", HarbourItem("UPLOAD.TXT").file);
    board_.WriteFile("up/sub/NOTE.TXT", HarbourItem("NOTE.TXT").file);
    outside_.WriteFile("NOTE.TXT", "COMMON\r\nTitle\r\nthe harbour " + std::string(kSecret) + "\r\n");
  }

  void IndexAndSwap() const {
    const FinishedRun built = RunBuilder();
    ASSERT_EQ(built.status, Exited(0)) << built.diagnostics;
    std::filesystem::remove_all(board_.PathOf("up/sub"));
    board_.MakeLink(outside_.path(), "up/sub");
    ASSERT_EQ(lchown(board_.PathOf("up/sub").c_str(), kUploader, kUploader), 0);
  }

  std::string Refusal() const {
    return "Library directory refused: D:\\UP\\SUB\\: link " + board_.PathOf("up/sub") +
           " of uid " + std::to_string(kUploader);
  }
};

TEST_F(SwappedDirectoryTest, TheDoorServesNothingThroughAnUploadersLink) {
  IndexAndSwap();
  DoorProcess door(BoardDoor(board_, LineKind::kStdioPty, {"-P0", "-ASC"}));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {
                           {"Set? ", "1\r"},
                           {"Choice? ", "O\r"},
                           {"Name? ", "note\r"},
                           {std::string(board::kMissingFile), "\r"},
                           {"Name? ", "\r"},
                           {"Choice? ", "F\r"},
                           {"Words? ", "harbour\r"},
                           {" 1 found. List? ", "N\r"},  // UPLOAD alone
                           {"Words? ", "\r"},
                           {"Choice? ", "G\r"},
                           {"Log off? ", "Y\r"},
                           {"Bye", ""},
                       },
                       kAnswerBound));
  EXPECT_EQ(door.WaitExit(kEndBound), Exited(0));
  EXPECT_EQ(door.CallerBytes().find(kSecret), std::string::npos) << Printable(door.CallerBytes());
  const std::vector<std::string> log = DoorLogTexts(board_.path());
  // One line for the call, though both the viewing and the search met it.
  EXPECT_EQ(std::count(log.begin(), log.end(), Refusal()), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "File not found: D:\\UP\\SUB\\NOTE.TXT"), 1);
  EXPECT_TRUE(NoSanitizerReport(door));
}

TEST_F(SwappedDirectoryTest, TheBuilderLogsTheLinkAndIndexesNothingThroughIt) {
  IndexAndSwap();
  std::filesystem::remove(board_.PathOf("NELKKEY.LOG"));
  const FinishedRun end = RunBuilder();
  EXPECT_EQ(end.status, Exited(3)) << end.diagnostics;
  const std::string base = board_.ReadFile("BASE.FIL").value_or("");
  EXPECT_EQ(IndexKeys(base), std::vector<std::string>{"BUPLOAD.TXT"});
  EXPECT_EQ(board_.ReadFile("NELKKEY.LOG"), CrLfLines({Refusal()}));
  EXPECT_NE(end.screen.find(Refusal()), std::string::npos) << end.screen;
}

}  // namespace
}  // namespace nelk
