// Full disks and unwritable files: the door serves on, a failed rebuild keeps the old index.
#include <algorithm>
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

constexpr auto kBound = 15s;
constexpr const char* kShell = "/bin/sh";
constexpr const char* kUnshare = "/usr/bin/unshare";

size_t CountOf(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// How to give a shell a mount namespace of its own in which a tmpfs can be
// mounted: the arguments of unshare (as root; otherwise in a user namespace),
// or why that cannot be had here.
struct MountNamespace {
  std::vector<std::string> unshareArgs;
  std::string unavailable;  // empty when it can be had
};

// Tries it once.
const MountNamespace& FindMountNamespace() {
  static const MountNamespace found = [] {
    if (!std::filesystem::exists(kUnshare)) {
      return MountNamespace{{}, "no " + std::string(kUnshare)};
    }
    std::string why;
    for (const std::vector<std::string>& prefix :
         {std::vector<std::string>{"-m"}, std::vector<std::string>{"-r", "-m"}}) {
      const ScratchDir dir;
      DoorOptions options;
      options.line = LineKind::kLocalPipes;
      options.program = kUnshare;
      options.args = prefix;
      options.args.insert(options.args.end(),
                          {kShell, "-c", "mount -t tmpfs -o size=64k nelk \"$0\"", dir.path()});
      const FinishedRun end = RunToEnd(options);
      if (end.status == Exited(0)) return MountNamespace{prefix, ""};
      why += "unshare " + prefix.front() + " with a tmpfs mount failed: " + end.diagnostics + "; ";
    }
    return MountNamespace{{}, why};
  }();
  return found;
}

// The arguments that run the script in a shell of its own mount namespace.
std::vector<std::string> InMountNamespace(const std::string& script,
                                          const std::vector<std::string>& parameters) {
  std::vector<std::string> args = FindMountNamespace().unshareArgs;
  args.insert(args.end(), {kShell, "-c", script});
  args.insert(args.end(), parameters.begin(), parameters.end());
  return args;
}

// What the caller does in each of these calls: a search, an item, the help,
// a full-text search and log-off.
const Script kCall = {{"Set? ", "1\r"},
                      {"Choice? ", "K\r"},
                      {"Keywords? ", "common\r"},
                      {" 5 found. List? ", "\r"},
                      {"List? ", "2\r"},
                      {"File: ITEM2.TXT    (in The test items)", ""},
                      {"End? ", "Q\r"},
                      {"List? ", "Q\r"},
                      {"Keywords? ", "\r"},
                      {"Choice? ", "H\r"},
                      {"How to use the door\n\r", ""},
                      {"End? ", "\r"},
                      {"Choice? ", "F\r"},
                      {"Words? ", "sourdough\r"},
                      {" 1 found. List? ", "N\r"},
                      {"Words? ", "\r"},
                      {"Choice? ", "G\r"},
                      {"Log off? ", "Y\r"},
                      {"Bye", ""}};

// A whole call whose log cannot be written: the sysop is told once on the
// console and once on standard error (the log's path and the reason), the
// caller is served to the end.
void ExpectServedWithoutLog(const DoorOptions& options, const std::string& logPath,
                            const std::string& reason) {
  DoorProcess door(options);
  EXPECT_TRUE(Converse(door, Side::kCaller, kCall));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  EXPECT_TRUE(NoSanitizerReport(door));
  EXPECT_EQ(1u, CountOf(door.LocalScreenBytes(), "Cannot write NELK.LOG: "))
      << Printable(door.LocalScreenBytes());
  EXPECT_EQ(Printable(door.DiagnosticBytes()), Printable("nelk: " + logPath + ": " + reason + "\n"));
}

TEST(UnwritableLog, ADirectoryInItsPlace) {
  const ScratchDir dir;
  WriteBoard(dir, NumberedItems(5));
  dir.MakeDir("NELK.LOG");
  ExpectServedWithoutLog(BoardDoor(dir, LineKind::kTelnetSocket, {"-P3"}), dir.PathOf("NELK.LOG"),
                         "Is a directory");
  EXPECT_TRUE(std::filesystem::is_empty(dir.PathOf("NELK.LOG")));
}

TEST(UnwritableLog, AFullDisk) {
  if (const std::string& why = FindMountNamespace().unavailable; !why.empty()) GTEST_SKIP() << why;
  const ScratchDir dir;
  WriteBoard(dir, NumberedItems(5));
  const std::string home = dir.MakeDir("home");
  // The home on a tmpfs filled to the last byte, in a mount namespace that
  // ends with the door.
  const std::string script =
      "set -e; mount -t tmpfs -o size=128k nelk \"$0\"; "
      "find \"$1\" -maxdepth 1 -type f -exec cp {} \"$0\" \\; ; "
      "dd if=/dev/zero of=\"$0/FILL\" bs=4096 2>/dev/null || true; "
      "cd \"$0\"; exec \"$2\" -P3";
  DoorOptions options = BoardDoor(dir, LineKind::kTelnetSocket, {});
  options.program = kUnshare;
  options.args = InMountNamespace(script, {home, dir.path(), kDoorBinary});
  ExpectServedWithoutLog(options, home + "/NELK.LOG", "No space left on device");
}

// A log already past the file size limit: the write fails (the signal of
// the limit must not end the door).
TEST(UnwritableLog, PastTheFileSizeLimit) {
  const ScratchDir dir;
  WriteBoard(dir, NumberedItems(5));
  std::string earlier;
  while (earlier.size() < 8192) earlier += "01-02-1990 / 03:04:05 an earlier call\r\n";
  dir.WriteFile("NELK.LOG", earlier);
  DoorOptions options = BoardDoor(dir, LineKind::kTelnetSocket, {});
  options.program = kShell;
  options.args = {"-c", "ulimit -f 1 && exec \"$0\" -P3", kDoorBinary};
  ExpectServedWithoutLog(options, dir.PathOf("NELK.LOG"), "File too large");
  EXPECT_EQ(dir.ReadFile("NELK.LOG"), earlier);
}

// An index directory C:\INDEX with an index built by nelkkey from five items
// in C:\ONE; then three directories of twenty items each are listed, whose
// index (8580 bytes, 2860 for each directory) is what the failing runs build.
class FailingRebuild : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDir("INDEX");
    dir_.WriteFile("INDEX/DIR.FIL", CrLfLines({"\\one"}));
    for (int n = 1; n <= 5; ++n) {
      dir_.WriteFile("one/OLD" + std::to_string(n) + ".TXT", CrLfLines({"old", "Old item"}));
    }
    const FinishedRun first = RunToEnd(Builder());
    ASSERT_EQ(first.status, Exited(0)) << first.diagnostics;
    previous_ = dir_.ReadFile("INDEX/BASE.FIL").value_or("");
    ASSERT_EQ(previous_.size(), 5 * 143u);
    std::filesystem::remove_all(dir_.PathOf("one"));
    dir_.WriteFile("INDEX/DIR.FIL", CrLfLines({"\\one", "\\two", "\\three"}));
    for (const char* sub : {"one", "two", "three"}) {
      for (int n = 1; n <= 20; ++n) {
        dir_.WriteFile(std::string(sub) + "/NEW" + std::to_string(n) + ".TXT",
                       CrLfLines({"new", "New item"}));
      }
    }
    before_ = NamesIn(dir_.PathOf("INDEX"));
  }

  DoorOptions Builder() const {
    DoorOptions options;
    options.line = LineKind::kLocalPipes;
    options.program = kBuilderBinary;
    options.workDir = dir_.PathOf("INDEX");
    options.env = {{"NELK_DRIVE_C", dir_.path()}};
    return options;
  }

  // The run ended in the error report with the number, exit status 1.
  static void ExpectErrorReport(const FinishedRun& end, const std::string& number) {
    EXPECT_EQ(end.status, Exited(1)) << end.diagnostics;
    const std::string last = "ERROR " + number + " \n";
    EXPECT_TRUE(end.screen.size() >= last.size() &&
                end.screen.compare(end.screen.size() - last.size(), last.size(), last) == 0)
        << Printable(end.screen);
    EXPECT_EQ(std::string::npos, end.screen.find("Done.")) << Printable(end.screen);
    EXPECT_NE(std::string::npos, end.diagnostics.find("nelkkey: ")) << end.diagnostics;
  }

  void ExpectPreviousIndex() const {
    EXPECT_TRUE(dir_.ReadFile("INDEX/BASE.FIL") == previous_) << "the previous index changed";
    EXPECT_EQ(before_, NamesIn(dir_.PathOf("INDEX")));
  }

  ScratchDir dir_;
  std::string previous_;
  std::vector<std::string> before_;
};

TEST_F(FailingRebuild, TheFileSizeLimitInAnyDirectory) {
  struct Case {
    int blocks;         // of 512 bytes
    int directoriesRead;  // directories listed before the failing write
  };
  for (const Case& c : {Case{1, 1}, Case{6, 2}, Case{12, 3}}) {
    SCOPED_TRACE(c.blocks);
    DoorOptions options = Builder();
    options.program = kShell;
    options.args = {"-c", "ulimit -f " + std::to_string(c.blocks) + " && exec \"$0\"",
                    kBuilderBinary};
    const FinishedRun end = RunToEnd(options);
    ExpectErrorReport(end, "61");
    EXPECT_EQ(static_cast<size_t>(c.directoriesRead),
              CountOf(end.screen, "Items in this dir:  20 "))
        << Printable(end.screen);
    ExpectPreviousIndex();
  }
}

TEST_F(FailingRebuild, AFullDiskInTheSecondDirectory) {
  if (const std::string& why = FindMountNamespace().unavailable; !why.empty()) GTEST_SKIP() << why;
  // The index directory on a tmpfs with one page (4096 bytes) left: the
  // first directory's records fit, the second's do not. What the run left
  // there is copied out before the namespace ends.
  const std::string script =
      "set -e; mount -t tmpfs -o size=128k nelk \"$0\"; cp \"$1\"/* \"$0\"/; "
      "dd if=/dev/zero of=\"$0/FILL\" bs=4096 2>/dev/null || true; "
      "truncate -s -4096 \"$0/FILL\"; cd \"$0\"; set +e; \"$2\"; status=$?; "
      "rm \"$0/FILL\"; cp \"$0\"/* \"$1\"/; ls \"$0\" > \"$3\"; exit $status";
  const std::string mount = dir_.MakeDir("mnt");
  DoorOptions options = Builder();
  options.program = kUnshare;
  options.args =
      InMountNamespace(script, {mount, dir_.PathOf("INDEX"), kBuilderBinary, dir_.PathOf("names")});
  const FinishedRun end = RunToEnd(options);
  ExpectErrorReport(end, "61");
  EXPECT_EQ(2u, CountOf(end.screen, "Items in this dir:  20 ")) << Printable(end.screen);
  ExpectPreviousIndex();
  EXPECT_EQ(dir_.ReadFile("names"), "BASE.FIL\nDIR.FIL\n");
}

TEST_F(FailingRebuild, AnIndexDirectoryThatCannotBeWritten) {
  if (const std::string& why = FindMountNamespace().unavailable; !why.empty()) GTEST_SKIP() << why;
  // The index directory bound read-only onto itself (permissions alone do
  // not stop the superuser).
  const std::string script =
      "set -e; mount --bind \"$0\" \"$0\"; mount -o remount,bind,ro \"$0\"; cd \"$0\"; exec \"$1\"";
  DoorOptions options = Builder();
  options.program = kUnshare;
  options.args = InMountNamespace(script, {dir_.PathOf("INDEX"), kBuilderBinary});
  const FinishedRun end = RunToEnd(options);
  ExpectErrorReport(end, "70");
  ExpectPreviousIndex();
}

TEST_F(FailingRebuild, ADirectoryInThePlaceOfTheIndex) {
  std::filesystem::remove(dir_.PathOf("INDEX/BASE.FIL"));
  dir_.WriteFile("INDEX/BASE.FIL/KEEP", "kept");
  const FinishedRun end = RunToEnd(Builder());
  ExpectErrorReport(end, "75");
  EXPECT_EQ(dir_.ReadFile("INDEX/BASE.FIL/KEEP"), "kept");
  EXPECT_EQ(before_, NamesIn(dir_.PathOf("INDEX")));
}

}  // namespace
}  // namespace nelk
