// The full-text scan on worker threads: each file's outcome as one scan gives it, in order.
#include "door/parallel_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/item_scan.h"
#include "platform/host_file.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using Kind = ScanOutcome::Kind;

const std::vector<std::string> kWords = {"SHELL", "LIST"};

// A library directory of many files of every kind a scan meets, and what
// the scan of each must come to.
struct Library {
  ScratchDir dir;
  std::vector<std::string> paths;
  std::vector<Kind> expected;

  void Add(const std::string& path, Kind kind) {
    paths.push_back(path);
    expected.push_back(kind);
  }
};

void FillLibrary(Library& library) {
  const std::string kLong(300 * 1024, 'x');  // longer than one read block
  const struct {
    std::string bytes;
    Kind kind;
  } kTexts[] = {
      {"kw\r\ntitle\r\na shell list\r\n", Kind::kMatch},
      {"kw\r\ntitle\r\na shell\r\na list\r\n", Kind::kNoMatch},
      {kLong + " shell list\r\n", Kind::kMatch},
      {std::string("sh\0ell list\n", 12), Kind::kMatch},
      {"", Kind::kNoMatch},
  };
  for (int round = 0; round < 40; ++round) {
    for (size_t t = 0; t < std::size(kTexts); ++t) {
      const std::string name = "T" + std::to_string(round) + "_" + std::to_string(t);
      library.Add(library.dir.WriteFile(name, kTexts[t].bytes), kTexts[t].kind);
    }
    library.Add(library.dir.PathOf("GONE" + std::to_string(round)), Kind::kMissing);
  }
  library.Add(library.dir.MakeFifo("FIFO"), Kind::kMissing);
  library.Add(library.dir.MakeDir("DIR"), Kind::kMissing);
  library.Add(library.dir.MakeLink("/dev/zero", "ZERO"), Kind::kMissing);
}

TEST(ParallelScan, GivesEveryFileTheOutcomeOfItsOwnScanInOrder) {
  Library library;
  FillLibrary(library);
  const ItemLibrary items({library.dir.path()});
  for (const size_t workers : {0, 1, 4}) {
    SCOPED_TRACE(workers);
    ParallelScan scan(kWords, items, workers);
    std::vector<size_t> numbers;
    for (const std::string& path : library.paths) numbers.push_back(scan.Add(path));
    for (size_t i = 0; i < numbers.size(); ++i) {
      ASSERT_EQ(i, numbers[i]);
      const ScanOutcome outcome = scan.Await(i, [] { FAIL() << "no file is read that long"; });
      EXPECT_EQ(library.expected[i], outcome.kind) << library.paths[i];
    }
  }
}

TEST(ParallelScan, AFileThatCannotBeReadGivesItsHostError) {
  // The process's own memory: a regular file whose first page is never mapped.
  const ItemLibrary proc({"/proc/self"});
  for (const size_t workers : {0, 2}) {
    ParallelScan scan(kWords, proc, workers);
    const ScanOutcome outcome = scan.Await(scan.Add("/proc/self/mem"), [] {});
    EXPECT_EQ(Kind::kFailed, outcome.kind);
    EXPECT_NE(0, outcome.errorNumber);
  }
}

// The turns of a long file come on the taker's thread, as many as a single
// read of it gives, before its outcome; a turn that throws ends the wait.
TEST(ParallelScan, TurnsOfALongFileComeBeforeItsOutcome) {
  ScratchDir dir;
  const std::string big =
      dir.WriteFile("BIG", std::string(3 * 1024 * 1024 + 5, 'x') + "\r\na shell list\r\n");
  const ItemLibrary items({dir.path()});
  int inlineTurns = 0;
  {
    ParallelScan scan(kWords, items, 0);
    EXPECT_EQ(Kind::kMatch, scan.Await(scan.Add(big), [&] { ++inlineTurns; }).kind);
  }
  EXPECT_GE(inlineTurns, 3);
  ParallelScan scan(kWords, items, 3);
  int turns = 0;
  EXPECT_EQ(Kind::kMatch, scan.Await(scan.Add(big), [&] { ++turns; }).kind);
  EXPECT_EQ(inlineTurns, turns);
  struct Stop {};
  const size_t again = scan.Add(big);
  EXPECT_THROW(scan.Await(again, [] { throw Stop{}; }), Stop);
}

TEST(ParallelScan, StopEndsWorkersInsideHugeFiles) {
  ScratchDir dir;
  const ItemLibrary items({dir.path()});
  ParallelScan scan(kWords, items, 2);
  for (int i = 0; i < 4; ++i) {
    const std::string path = dir.WriteFile("HUGE" + std::to_string(i), "");
    std::filesystem::resize_file(path, 64ULL << 30);  // sparse: NUL bytes, read for ever
    scan.Add(path);
  }
  struct Enough {};
  int turns = 0;
  EXPECT_THROW(scan.Await(0, [&] {
    if (++turns == 3) throw Enough{};
  }),
               Enough);
  scan.Stop();  // returns: each worker gives up at its next turn
}

}  // namespace
}  // namespace nelk
