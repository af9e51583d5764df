// The full-text scan of many item files on worker threads, its outcomes taken in order.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "door/item_scan.h"
#include "platform/held_directory.h"
#include "platform/item_library.h"

namespace nelk {

/// What the scan of one item file came to.
struct ScanOutcome {
  enum class Kind { kMatch, kNoMatch, kMissing, kFailed };
  Kind kind = Kind::kNoMatch;
  int errorNumber = 0;  // kFailed: the number of the host error
};

/// How many worker threads a scan of at most `most` workers starts where
/// the door may use `cpus` CPUs: one per CPU up to `most`, and none when
/// that comes to one, as the door's own thread then scans each file itself
/// (a worker beside it would only make it wait).
size_t ScanThreads(size_t most, size_t cpus);

/// How many of its `most` worker threads a scan runs once its workers have
/// read `bytesRead` bytes: kFirstScanWorkers at first, and one more for
/// every further kBytesPerScanWorker read, so that a small library costs
/// the few threads it needs and a large one gets the CPUs the door may use.
inline constexpr size_t kFirstScanWorkers = 4;
inline constexpr uint64_t kBytesPerScanWorker = 32 * 1024 * 1024;
size_t ScanWorkersFor(size_t most, uint64_t bytesRead);

/// Which files a scan asks the host to read ahead (ReadAhead): the files up
/// to kFilesAhead beyond the one just taken for scanning, each once, so that
/// the storage has the next files to read while the current ones are
/// scanned. While it asks, the scan also starts the reading of each file
/// with its first byte alone (see ParallelScan). Files found in memory need
/// no asking: after kQuietFiles taken
/// files in a row whose reading found everything there, the scan stops
/// asking, and asks again once the reading of a file had to wait for
/// storage; which, while it does not ask, it looks at only for every
/// kLookEvery-th file (a look costs a host call).
class ReadAheadPlan {
 public:
  static constexpr size_t kFilesAhead = 32;
  static constexpr size_t kQuietFiles = 16;
  static constexpr size_t kLookEvery = 8;

  /// The files [first, end) to ask for now that file `taken` is taken for
  /// scanning and `added` files are known (an empty span when none).
  struct Span {
    size_t first = 0;
    size_t end = 0;
  };
  Span Take(size_t taken, size_t added);
  /// Whether the reading for the taken file is looked at (Learn).
  bool LooksAt(size_t taken) const { return asking_ || taken % kLookEvery == 0; }
  /// What the reading of one looker since its last look (its files' and
  /// the asking for the files ahead) came to: whether the host had to read
  /// from storage.
  void Learn(bool fromStorage);
  /// Whether the next Take asks for files.
  bool asking() const { return asking_; }

 private:
  bool asking_ = true;
  size_t quiet_ = 0;  // taken files in a row found in memory
  size_t next_ = 0;   // the first file not asked for yet
};

/// The longest file the scan asks the host to read ahead, whole: one block
/// of the scan. A longer file is left to the host's own read-ahead, which
/// follows the scan's reading through it at less cost than an asked one.
inline constexpr uint64_t kReadAheadBytes = 256 * 1024;

/// Scans item files for the words of one search on a few worker threads,
/// each with a scanner of its own, in the order the files were added and as
/// far ahead of the taker of the outcomes as the workers get. The outcomes
/// are taken in the same order on the door's thread, which alone touches
/// the call: a worker only opens and reads files (as HostFile::OpenItem
/// opens an item of the library) and tests them (ItemScanner::Matches). A
/// scan of no workers scans each file when its outcome is asked for. Either
/// way the host is asked to read the next files ahead (ReadAheadPlan), and
/// meanwhile each file's reading starts with its first byte alone: the host
/// then starts its own read-ahead of the file small and widens it as the
/// reading goes on, which reads a cold long file at far less cost than a
/// first read of a whole block, after which it reads ahead in one piece.
class ParallelScan {
 public:
  /// A scan on at most `workers` threads: ScanThreads of it and of the CPUs
  /// the door may use (CpuBudget), fewer when the host has no more threads.
  /// It starts ScanWorkersFor of them and adds the others in Await as the
  /// workers read on.
  ParallelScan(std::vector<std::string> words, const ItemLibrary& library, size_t workers);
  /// Stops the workers (see Stop).
  ~ParallelScan();
  ParallelScan(const ParallelScan&) = delete;
  ParallelScan& operator=(const ParallelScan&) = delete;

  /// Adds the host path of the next file to scan; gives its number, counted
  /// from 0 in the order of adding.
  size_t Add(std::string hostPath);

  /// The outcome of file number `file`, waited for. Before it, turn is
  /// called on this thread once for every kReadTurnBytes read of the file,
  /// as a watched read calls it; what turn throws passes through, and the
  /// outcome is not taken then. A failure of the worker other than a host
  /// error (no memory) is thrown here. Rather than wait, this thread scans
  /// files no worker has taken yet, and turn is then called for its reads
  /// of those too.
  ScanOutcome Await(size_t file, const std::function<void()>& turn);

  /// Ends the scan: each worker gives up its file at its next turn or
  /// before its next file; waits for them. No outcome is taken after.
  void Stop();

  /// How many worker threads scan so far (0: the door's own thread does).
  size_t threads() const { return workers_.size(); }

 private:
  // A worker takes this many files in a row at once, so that the workers
  // meet at the lock once for a few files rather than for each.
  static constexpr size_t kFilesTaken = 4;

  // done and turns are set by the worker that scans the file and read by
  // Await without the lock; outcome and failure are written before done.
  struct Job {
    std::string hostPath;
    int directoryFd = -1;  // of the directory the file lies in, when it is one as given
    std::atomic<bool> done = false;
    std::atomic<unsigned> turns = 0;  // turns the worker's reads have passed so far
    ScanOutcome outcome;
    std::exception_ptr failure;
  };
  // Thrown from a worker's turn when the scan is stopped.
  struct Stopped {};
  // The files to ask for ahead; only the first `count`.
  struct FilesAhead {
    std::array<const Job*, ReadAheadPlan::kFilesAhead> jobs{};
    size_t count = 0;
  };

  // A file taken for scanning, with what the read-ahead made of it.
  struct Taken {
    size_t file = 0;
    Job* job = nullptr;
    bool look = false;       // its reading is looked at (ReadAheadPlan::Learn)
    bool coldStart = false;  // its reading starts with the first byte alone
    FilesAhead ahead;        // the files to ask for now
  };

  void Work();
  // Starts workers up to ScanWorkersFor what they have read so far.
  void AddWorkers();
  // Takes file number `file` for scanning; under the lock while workers run.
  Taken TakeFile(size_t file);
  // The files to ask for now that `file` is taken; under the lock.
  FilesAhead TakeFilesAhead(size_t file);
  // Asks the host for them; outside the lock.
  void AskAhead(const FilesAhead& ahead) const;
  // The descriptor of the directory of an added file (opened on first
  // need), for opening the file by its name alone; -1 for none.
  int DirectoryFdOf(const std::string& hostPath);
  // The scan of one file; turn as in Await; coldStart: its reading starts
  // with the first byte alone.
  ScanOutcome ScanFile(ItemScanner& scanner, const Job& job, bool coldStart,
                       const std::function<void()>& turn);
  // Await without workers: the scan of the file on this thread.
  ScanOutcome ScanHere(size_t file, const std::function<void()>& turn);
  // While Await's file is not done: scans the next file no worker has
  // taken on this thread, its reads calling turn as Await's file's would;
  // false when there is none. A turn that throws ends that file with the
  // same exception for whoever awaits it, and passes on.
  bool HelpWithNextFile(const std::function<void()>& turn);
  // This thread's scanner, made on first need.
  void OwnScanner();
  // Whether this thread had the host read from storage since `blocks`
  // (BlocksReadByThisThread) were read, which it updates.
  static bool ReadFromStorage(uint64_t& blocks);
  void NoteTurn(Job& job, size_t file);
  // Wakes Await where it waits for `file`.
  void WakeAwaiter(size_t file);
  void Finish(Job& job, size_t file, ScanOutcome outcome, std::exception_ptr failure);
  void Learn(bool fromStorage);

  const std::vector<std::string> words_;
  const ItemLibrary& library_;
  std::mutex mutex_;
  std::condition_variable workToDo_;  // a job added, or the scan stopped
  std::condition_variable progress_;  // a worker passed a turn or ended a job
  std::deque<Job> jobs_;              // by file number; a Job never moves
  // The directories of the files added, as given, held open for the
  // scan's whole life; only Add adds to them.
  std::map<std::string, HeldDirectory, std::less<>> directories_;
  size_t nextJob_ = 0;                // the first job no worker has taken
  std::atomic<size_t> awaited_ = SIZE_MAX;  // the job Await waits for; SIZE_MAX: none
  ReadAheadPlan readAhead_;
  std::atomic<bool> stopping_ = false;
  std::vector<std::thread> workers_;
  size_t mostWorkers_ = 0;              // ScanThreads of the scan
  std::atomic<uint64_t> bytesRead_ = 0;  // of the files scanned so far
  std::optional<ItemScanner> ownScanner_;  // this thread's
  uint64_t ownBlocks_ = 0;                 // and the blocks it had read at its last look
};

}  // namespace nelk
