// The full-text scan on worker threads: each file's outcome as one scan gives it, in order.
#include "door/parallel_scan.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "door/item_scan.h"
#include "platform/cpu_budget.h"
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

// Every file's outcome, the scan's threads counted.
void ExpectOutcomesInOrder(const Library& library, ParallelScan& scan) {
  std::vector<size_t> numbers;
  for (const std::string& path : library.paths) numbers.push_back(scan.Add(path));
  for (size_t i = 0; i < numbers.size(); ++i) {
    ASSERT_EQ(i, numbers[i]);
    const ScanOutcome outcome = scan.Await(i, [] { FAIL() << "no file is read that long"; });
    EXPECT_EQ(library.expected[i], outcome.kind) << library.paths[i];
  }
}

TEST(ParallelScan, GivesEveryFileTheOutcomeOfItsOwnScanInOrder) {
  Library library;
  FillLibrary(library);
  const ItemLibrary items({library.dir.path()});
  for (const size_t workers : {0, 1, 4, 16}) {
    SCOPED_TRACE(workers);
    ParallelScan scan(kWords, items, workers);
    EXPECT_EQ(ScanWorkersFor(ScanThreads(workers, CpuBudget()), 0), scan.threads());
    ExpectOutcomesInOrder(library, scan);
  }
}

TEST(ParallelScan, StartsAWorkerForEachCpuUpToTheMostNoneForOne) {
  const struct {
    size_t most;
    size_t cpus;
    size_t threads;
  } kCases[] = {
      {4, 15, 4}, {4, 4, 4}, {4, 3, 3}, {4, 2, 2}, {4, 1, 0},
      {1, 15, 0}, {0, 15, 0}, {2, 64, 2}, {8, 5, 5},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.threads, ScanThreads(c.most, c.cpus)) << c.most << " at most, " << c.cpus;
  }
}

TEST(ParallelScan, AddsWorkersAsTheWorkersReadOnUpToTheMost) {
  constexpr uint64_t kStep = kBytesPerScanWorker;
  const struct {
    size_t most;
    uint64_t bytesRead;
    size_t workers;
  } kCases[] = {
      {0, 0, 0},          {0, 100 * kStep, 0},    {2, 0, 2},
      {8, 0, 4},          {8, kStep - 1, 4},      {8, kStep, 5},
      {8, 3 * kStep, 7},  {8, 4 * kStep, 8},      {8, 100 * kStep, 8},
      {16, 12 * kStep, 16},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.workers, ScanWorkersFor(c.most, c.bytesRead)) << c.most << " at most, "
                                                              << c.bytesRead << " read";
  }
}

// A door that may use one CPU (taskset -c 0) scans on its own thread alone,
// with the same outcomes.
TEST(ParallelScan, ScansOnTheDoorsOwnThreadWhereItMayUseOneCpu) {
  Library library;
  FillLibrary(library);
  const ItemLibrary items({library.dir.path()});
  std::thread pinned([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof set, &set));
    int cpu = 0;
    while (!CPU_ISSET(cpu, &set)) ++cpu;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ASSERT_EQ(0, pthread_setaffinity_np(pthread_self(), sizeof set, &set));
    ParallelScan scan(kWords, items, 4);
    EXPECT_EQ(0u, scan.threads());
    ExpectOutcomesInOrder(library, scan);
  });
  pinned.join();
}

// The files asked for ahead: each once, up to kFilesAhead beyond the one
// taken, no more than are known; none while everything is found in memory,
// again from the first reading that had to wait for storage.
TEST(ParallelScan, AsksForTheFilesAheadWhileTheyAreNotInMemory) {
  using Span = std::pair<size_t, size_t>;
  constexpr size_t kAhead = ReadAheadPlan::kFilesAhead;
  ReadAheadPlan plan;
  auto take = [&plan](size_t taken, size_t added) {
    const ReadAheadPlan::Span span = plan.Take(taken, added);
    return span.first < span.end ? Span(span.first, span.end) : Span(0, 0);
  };
  EXPECT_EQ(Span(1, 6), take(0, 6));  // only the files known so far
  EXPECT_EQ(Span(6, 1 + kAhead), take(0, 100));
  EXPECT_EQ(Span(1 + kAhead, 2 + kAhead), take(1, 100));
  EXPECT_EQ(Span(0, 0), take(1, 100));  // each file once
  EXPECT_EQ(Span(2 + kAhead, 6 + kAhead), take(5, 100));
  EXPECT_EQ(Span(0, 0), take(99, 100));  // nothing beyond the last file

  // Found in memory: after kQuietFiles such files in a row it stops asking.
  for (size_t i = 0; i + 1 < ReadAheadPlan::kQuietFiles; ++i) plan.Learn(false);
  plan.Learn(true);  // one had to wait: the count starts again
  for (size_t i = 0; i + 1 < ReadAheadPlan::kQuietFiles; ++i) plan.Learn(false);
  EXPECT_TRUE(plan.asking());
  plan.Learn(false);
  EXPECT_FALSE(plan.asking());
  EXPECT_EQ(Span(0, 0), take(6, 200));
  // While it does not ask, it looks at every kLookEvery-th file only.
  size_t looked = 0;
  for (size_t file = 0; file < 10 * ReadAheadPlan::kLookEvery; ++file) {
    looked += plan.LooksAt(file) ? 1 : 0;
  }
  EXPECT_EQ(10u, looked);
  plan.Learn(true);
  EXPECT_TRUE(plan.LooksAt(7));
  EXPECT_EQ(Span(200 - kAhead, 200), take(199 - kAhead, 300));  // from the file taken on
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

// The files are read from the library's directories as they stood when the
// files were added: a directory swapped for a link meanwhile leads nowhere
// else, as its path is not looked up again for each file.
TEST(ParallelScan, ReadsFromTheDirectoriesAsTheyStoodWhenTheFilesWereAdded) {
  ScratchDir dir;
  const std::string library = dir.MakeDir("LIB");
  dir.WriteFile("LIB/ITEM.TXT", "nothing here\r\n");
  const std::string elsewhere = dir.MakeDir("ELSEWHERE");
  dir.WriteFile("ELSEWHERE/ITEM.TXT", "a shell list\r\n");
  const ItemLibrary items({library});
  ParallelScan scan(kWords, items, 0);  // the file is read in Await, after the swap
  const size_t file = scan.Add(library + "/ITEM.TXT");
  std::filesystem::rename(library, dir.PathOf("OLD"));
  std::filesystem::create_directory_symlink(elsewhere, library);
  EXPECT_EQ(Kind::kNoMatch, scan.Await(file, [] {}).kind);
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

// The thread that awaits a file scans files no worker has taken yet rather
// than wait; a turn that throws during such a file ends that file too, so
// that awaiting it later gives the same end (or its outcome, where a worker
// had it) and never waits for ever.
TEST(ParallelScan, AFileAThrowingTurnEndedNeverLeavesItsAwaiterWaiting) {
  ScratchDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    paths.push_back(dir.WriteFile("BIG" + std::to_string(i),
                                  std::string(3 * 1024 * 1024, 'x') + "\r\na shell list\r\n"));
  }
  const ItemLibrary items({dir.path()});
  struct Stop {};
  for (int round = 0; round < 20; ++round) {
    ParallelScan scan(kWords, items, 2);
    for (const std::string& path : paths) scan.Add(path);
    EXPECT_THROW(scan.Await(0, [] { throw Stop{}; }), Stop);
    for (size_t i = 1; i < paths.size(); ++i) {
      try {
        EXPECT_EQ(Kind::kMatch, scan.Await(i, [] {}).kind);
      } catch (const Stop&) {
      }
    }
  }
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
