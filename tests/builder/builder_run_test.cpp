// Tests of runs that end early, in-process: the record number limit and a signal keep the old index.
#include "builder/builder_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "builder/builder_run.h"
#include "door/item_index.h"
#include "platform/signals.h"
#include "support/current_directory.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

// The builder's warning about records the door leaves out counts as the door loads.
static_assert(kDoorLoadedRecords == kMaxItems);

// Runs the builder inside the test process over a scratch directory that holds an old index and
// three items, then checks the exit, the screen text and the files left behind. Run passes the
// highest record number allowed, so with three items 2 forces the failure and 3 just fits. The
// plain screen's bytes gather in screen_ for the tests to search.
class BuilderRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.WriteFile("BASE.FIL", "the old index");
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) dir_.WriteFile(name, "key\r\ntitle\r\n");
  }
  // The names in the index directory.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // The iterator gives names in no fixed order, hence the sort. Every entry is listed, so a file
    // left over from a broken-off run fails the comparison.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  BuilderExit Run(int lastRecordNumber) {
    // This has to live until RunBuilder returns, as the run is given no directory of its own.
    const CurrentDirectory inside(dir_.path());
    const std::unique_ptr<BuilderScreen> screen =
        MakePlainScreen([this](std::string_view bytes) { screen_.append(bytes); });
    return RunBuilder(*screen, BuilderCommand{}, lastRecordNumber);
  }

  ScratchDir dir_;
  std::string screen_;
};

TEST_F(BuilderRunTest, ARecordPastTheLastNumberEndsInTheErrorReportWithCode63) {
  const BuilderExit end = Run(2);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.signal, 0);
  EXPECT_NE(end.failure.find("BASE.FIL record 3"), std::string::npos) << end.failure;
  const std::string tail = "Building BASE.FIL" + std::string(25, ' ') + "\nERROR 63 \n";
  // Without this stop a shorter screen text would make the subtraction below wrap around, and
  // substr would throw.
  ASSERT_GE(screen_.size(), tail.size());
  EXPECT_EQ(screen_.substr(screen_.size() - tail.size()), tail) << screen_;
  EXPECT_EQ(dir_.ReadFile("BASE.FIL"), "the old index");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT", "B.TXT", "BASE.FIL", "C.TXT"}));
}

TEST_F(BuilderRunTest, TheLastNumberItselfIsAllowed) {
  const BuilderExit end = Run(3);
  EXPECT_EQ(end.status, 0) << end.failure;
  // Each of the three items gives one record of 143 bytes, 429 in all. A missing index counts as
  // size 0 and fails the check.
  EXPECT_EQ(dir_.ReadFile("BASE.FIL").value_or("").size(), 3 * 143u);
}

TEST_F(BuilderRunTest, ASignalStopsTheRunAndKeepsTheOldIndex) {
  // The handlers must be in place before the raise, or SIGTERM would end the test process. The
  // signal is then already waiting when the run starts.
  InstallSignalHandlers();
  std::raise(SIGTERM);
  const BuilderExit end = Run(32767);
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_EQ(end.failure, "");
  // The run has to take the signal it stopped for, or a later run in this process would meet it
  // again.
  EXPECT_EQ(TakeSignal(), 0);
  EXPECT_EQ(dir_.ReadFile("BASE.FIL"), "the old index");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT", "B.TXT", "BASE.FIL", "C.TXT"}));
  EXPECT_EQ(screen_.find("Done."), std::string::npos) << screen_;
}

}  // namespace
}  // namespace nelk
