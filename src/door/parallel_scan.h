// The full-text scan of many item files on worker threads, its outcomes taken in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "door/item_scan.h"
#include "platform/item_library.h"

namespace nelk {

/// What the scan of one item file came to.
struct ScanOutcome {
  enum class Kind { kMatch, kNoMatch, kMissing, kFailed };
  Kind kind = Kind::kNoMatch;
  int errorNumber = 0;  // kFailed: the number of the host error
};

/// Scans item files for the words of one search on a few worker threads,
/// each with a scanner of its own, in the order the files were added and as
/// far ahead of the taker of the outcomes as the workers get. The outcomes
/// are taken in the same order on the door's thread, which alone touches
/// the call: a worker only opens and reads files (as HostFile::OpenItem
/// opens an item of the library) and tests them (ItemScanner::Matches). A
/// scan of no workers scans each file when its outcome is asked for.
class ParallelScan {
 public:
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
  /// error (no memory) is thrown here.
  ScanOutcome Await(size_t file, const std::function<void()>& turn);

  /// Ends the scan: each worker gives up its file at its next turn or
  /// before its next file; waits for them. No outcome is taken after.
  void Stop();

 private:
  struct Job {
    std::string hostPath;
    bool done = false;
    unsigned turns = 0;  // turns the worker's reads have passed so far
    ScanOutcome outcome;
    std::exception_ptr failure;
  };
  // Thrown from a worker's turn when the scan is stopped.
  struct Stopped {};

  void Work();
  // The scan of one file; turn as in Await.
  ScanOutcome ScanFile(ItemScanner& scanner, const std::string& hostPath,
                       const std::function<void()>& turn) const;
  void NoteTurn(size_t file);
  void Finish(size_t file, ScanOutcome outcome, std::exception_ptr failure);

  const std::vector<std::string> words_;
  const ItemLibrary& library_;
  std::mutex mutex_;
  std::condition_variable workToDo_;  // a job added, or the scan stopped
  std::condition_variable progress_;  // a worker passed a turn or ended a job
  std::deque<Job> jobs_;              // by file number; a Job never moves
  size_t nextJob_ = 0;                // the first job no worker has taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::optional<ItemScanner> ownScanner_;  // without workers: this thread's
};

}  // namespace nelk
