// The full-text scan of many item files on worker threads, its outcomes taken in order.
#include "door/parallel_scan.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "door/watched_reading.h"
#include "platform/cpu_budget.h"
#include "platform/host_error.h"
#include "platform/host_file.h"
#include "platform/read_ahead.h"
#include "platform/worker_thread.h"
#include "shared/watched_source.h"

namespace nelk {

size_t ScanThreads(size_t most, size_t cpus) {
  const size_t threads = std::min(most, cpus);
  return threads > 1 ? threads : 0;
}

ReadAheadPlan::Span ReadAheadPlan::Take(size_t taken, size_t added) {
  if (!asking_) return {};
  const size_t first = std::max(next_, taken + 1);
  const size_t end = std::min(added, taken + 1 + kFilesAhead);
  if (first >= end) return {};
  next_ = end;
  return {first, end};
}

void ReadAheadPlan::Learn(bool fromStorage) {
  if (fromStorage) {
    asking_ = true;
    quiet_ = 0;
  } else if (asking_ && ++quiet_ >= kQuietFiles) {
    asking_ = false;
  }
}

ParallelScan::ParallelScan(std::vector<std::string> words, const ItemLibrary& library,
                           size_t workers)
    : words_(std::move(words)), library_(library) {
  const size_t threads = ScanThreads(workers, CpuBudget());
  for (size_t i = 0; i < threads; ++i) {
    try {
      workers_.push_back(StartWorkerThread([this] { Work(); }));
    } catch (const std::system_error&) {
      break;  // the host has no more threads for the program: fewer workers
    }
  }
}

ParallelScan::~ParallelScan() { Stop(); }

size_t ParallelScan::Add(std::string hostPath) {
  const std::lock_guard lock(mutex_);
  jobs_.emplace_back().hostPath = std::move(hostPath);
  workToDo_.notify_one();
  return jobs_.size() - 1;
}

void ParallelScan::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workToDo_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

ScanOutcome ParallelScan::Await(size_t file, const std::function<void()>& turn) {
  if (workers_.empty()) return ScanHere(file, turn);
  // The job is never moved (jobs are only added at the end) and is read
  // under the lock while a worker may change it.
  unsigned taken = 0;
  for (;;) {
    std::unique_lock lock(mutex_);
    const Job& job = jobs_[file];
    awaited_ = file;  // the workers wake this thread for this job alone
    progress_.wait(lock, [&] { return job.done || job.turns > taken; });
    awaited_ = SIZE_MAX;
    const unsigned turns = job.turns;
    const bool done = job.done;
    lock.unlock();
    // The worker has read on meanwhile; its outcome counts only when no
    // turn before it ended the wait, as if the read had waited for each.
    while (taken < turns) {
      ++taken;
      turn();
    }
    if (done) {
      if (job.failure) std::rethrow_exception(job.failure);
      return job.outcome;
    }
  }
}

ScanOutcome ParallelScan::ScanHere(size_t file, const std::function<void()>& turn) {
  if (!ownScanner_) {
    ownScanner_.emplace(words_);
    ownBlocks_ = BlocksReadByThisThread();
  }
  const bool look = readAhead_.LooksAt(file);
  const bool coldStart = readAhead_.asking();
  AskAhead(TakeFilesAhead(file));
  const ScanOutcome outcome = ScanFile(*ownScanner_, jobs_[file].hostPath, coldStart, turn);
  if (look) readAhead_.Learn(ReadFromStorage(ownBlocks_));
  return outcome;
}

bool ParallelScan::ReadFromStorage(uint64_t& blocks) {
  const uint64_t now = BlocksReadByThisThread();
  const bool read = now != blocks;
  blocks = now;
  return read;
}

void ParallelScan::Work() {
  std::optional<ItemScanner> scanner;
  // What this thread had read from storage at its last look.
  uint64_t blocks = BlocksReadByThisThread();
  for (;;) {
    size_t file = 0;
    const Job* job = nullptr;
    FilesAhead ahead;
    bool look = false;
    bool coldStart = false;
    {
      std::unique_lock lock(mutex_);
      workToDo_.wait(lock, [this] { return stopping_ || nextJob_ < jobs_.size(); });
      if (stopping_) return;
      file = nextJob_++;
      job = &jobs_[file];  // its path is not changed after Add
      look = readAhead_.LooksAt(file);
      coldStart = readAhead_.asking();
      ahead = TakeFilesAhead(file);
    }
    AskAhead(ahead);
    try {
      if (!scanner) scanner.emplace(words_);
      Finish(file,
             ScanFile(*scanner, job->hostPath, coldStart, [this, file] { NoteTurn(file); }),
             nullptr);
    } catch (const Stopped&) {
      return;
    } catch (...) {
      Finish(file, {}, std::current_exception());
    }
    if (look) Learn(ReadFromStorage(blocks));
  }
}

ParallelScan::FilesAhead ParallelScan::TakeFilesAhead(size_t file) {
  const ReadAheadPlan::Span span = readAhead_.Take(file, jobs_.size());
  FilesAhead ahead;
  for (size_t i = span.first; i < span.end; ++i) ahead.paths[ahead.count++] = &jobs_[i].hostPath;
  return ahead;
}

void ParallelScan::AskAhead(const FilesAhead& ahead) const {
  for (size_t i = 0; i < ahead.count; ++i) ReadAhead(library_, *ahead.paths[i], kReadAheadBytes);
}

ScanOutcome ParallelScan::ScanFile(ItemScanner& scanner, const std::string& hostPath,
                                   bool coldStart, const std::function<void()>& turn) const {
  std::optional<HostFile> file;
  try {
    file.emplace(HostFile::OpenItem(library_, hostPath));
  } catch (const HostError&) {
    return {ScanOutcome::Kind::kMissing};
  }
  try {
    if (coldStart) {
      char first = 0;
      file->Read(&first, 1);
      file->Seek(0);
    }
    SourceOf<HostFile> source(*file);
    WatchedSource watched(source, kReadTurnBytes, turn);
    return {scanner.Matches(watched) ? ScanOutcome::Kind::kMatch : ScanOutcome::Kind::kNoMatch};
  } catch (const HostError& error) {
    return {ScanOutcome::Kind::kFailed, error.number()};
  }
}

void ParallelScan::NoteTurn(size_t file) {
  bool awaited = false;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) throw Stopped{};
    ++jobs_[file].turns;
    awaited = file == awaited_;
  }
  if (awaited) progress_.notify_all();
}

void ParallelScan::Finish(size_t file, ScanOutcome outcome, std::exception_ptr failure) {
  bool awaited = false;
  {
    const std::lock_guard lock(mutex_);
    Job& job = jobs_[file];
    job.outcome = outcome;
    job.failure = std::move(failure);
    job.done = true;
    awaited = file == awaited_;
  }
  if (awaited) progress_.notify_all();
}

void ParallelScan::Learn(bool fromStorage) {
  const std::lock_guard lock(mutex_);
  readAhead_.Learn(fromStorage);
}

}  // namespace nelk
