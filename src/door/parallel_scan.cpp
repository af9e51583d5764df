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
#include "shared/line_reader.h"
#include "shared/watched_source.h"

namespace nelk {

size_t ScanThreads(size_t most, size_t cpus) {
  const size_t threads = std::min(most, cpus);
  return threads > 1 ? threads : 0;
}

size_t ScanWorkersFor(size_t most, uint64_t bytesRead) {
  const uint64_t wanted = kFirstScanWorkers + bytesRead / kBytesPerScanWorker;
  return static_cast<size_t>(std::min<uint64_t>(most, wanted));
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
    : words_(std::move(words)),
      library_(library),
      mostWorkers_(ScanThreads(workers, CpuBudget())) {
  AddWorkers();
}

void ParallelScan::AddWorkers() {
  while (workers_.size() < ScanWorkersFor(mostWorkers_, bytesRead_)) {
    try {
      workers_.push_back(StartWorkerThread([this] { Work(); }));
    } catch (const std::system_error&) {
      mostWorkers_ = workers_.size();  // the host has no more threads for the program
    }
  }
}

ParallelScan::~ParallelScan() { Stop(); }

size_t ParallelScan::Add(std::string hostPath) {
  const int directoryFd = DirectoryFdOf(hostPath);
  const std::lock_guard lock(mutex_);
  Job& job = jobs_.emplace_back();
  job.hostPath = std::move(hostPath);
  job.directoryFd = directoryFd;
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
  AddWorkers();
  // The job is never moved (jobs are only added at the end, on this thread).
  const Job& job = jobs_[file];
  unsigned taken = 0;
  for (;;) {
    // done before turns: the turns of a done job are all counted.
    bool done = job.done;
    unsigned turns = job.turns;
    if (!done && turns == taken) {
      // Rather than sleep, this thread scans a file no worker has taken yet.
      if (HelpWithNextFile(turn)) continue;
      std::unique_lock lock(mutex_);
      awaited_ = file;  // the workers wake this thread for this job alone
      progress_.wait(lock, [&] { return job.done || job.turns > taken; });
      awaited_ = SIZE_MAX;
      done = job.done;
      turns = job.turns;
    }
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

bool ParallelScan::HelpWithNextFile(const std::function<void()>& turn) {
  OwnScanner();
  Taken next;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_ || nextJob_ >= jobs_.size()) return false;
    next = TakeFile(nextJob_++);
  }
  AskAhead(next.ahead);
  Job& job = *next.job;
  const size_t file = next.file;
  // The file's reads give this thread's turns at once, not through the job.
  bool turnThrew = false;
  const std::function<void()> ownTurn = [&] {
    try {
      turn();
    } catch (...) {
      turnThrew = true;
      throw;
    }
  };
  try {
    Finish(job, file, ScanFile(*ownScanner_, job, next.coldStart, ownTurn), nullptr);
  } catch (...) {
    // Whoever awaits this file gets the same end; a turn's own throw goes on.
    Finish(job, file, {}, std::current_exception());
    if (turnThrew) throw;
  }
  if (next.look) Learn(ReadFromStorage(ownBlocks_));
  return true;
}

void ParallelScan::OwnScanner() {
  if (ownScanner_) return;
  ownScanner_.emplace(words_);
  ownBlocks_ = BlocksReadByThisThread();
}

ScanOutcome ParallelScan::ScanHere(size_t file, const std::function<void()>& turn) {
  OwnScanner();
  const Taken next = TakeFile(file);  // no worker shares the plan
  AskAhead(next.ahead);
  const ScanOutcome outcome = ScanFile(*ownScanner_, *next.job, next.coldStart, turn);
  if (next.look) readAhead_.Learn(ReadFromStorage(ownBlocks_));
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
  std::array<Taken, kFilesTaken> taken;
  for (;;) {
    size_t count = 0;
    {
      std::unique_lock lock(mutex_);
      workToDo_.wait(lock, [this] { return stopping_ || nextJob_ < jobs_.size(); });
      if (stopping_) return;
      count = std::min(kFilesTaken, jobs_.size() - nextJob_);
      for (size_t i = 0; i < count; ++i) taken[i] = TakeFile(nextJob_++);
    }
    for (size_t i = 0; i < count; ++i) {
      Taken& next = taken[i];
      AskAhead(next.ahead);
      try {
        if (!scanner) scanner.emplace(words_);
        Job& job = *next.job;
        const size_t file = next.file;
        Finish(job, file,
               ScanFile(*scanner, job, next.coldStart,
                        [this, &job, file] { NoteTurn(job, file); }),
               nullptr);
      } catch (const Stopped&) {
        return;
      } catch (...) {
        Finish(*next.job, next.file, {}, std::current_exception());
      }
      if (next.look) Learn(ReadFromStorage(blocks));
    }
  }
}

ParallelScan::Taken ParallelScan::TakeFile(size_t file) {
  Taken next;
  next.file = file;
  next.job = &jobs_[file];  // its path is not changed after Add
  next.look = readAhead_.LooksAt(file);
  next.coldStart = readAhead_.asking();
  next.ahead = TakeFilesAhead(file);
  return next;
}

ParallelScan::FilesAhead ParallelScan::TakeFilesAhead(size_t file) {
  const ReadAheadPlan::Span span = readAhead_.Take(file, jobs_.size());
  FilesAhead ahead;
  for (size_t i = span.first; i < span.end; ++i) ahead.jobs[ahead.count++] = &jobs_[i];
  return ahead;
}

void ParallelScan::AskAhead(const FilesAhead& ahead) const {
  for (size_t i = 0; i < ahead.count; ++i) {
    const Job& job = *ahead.jobs[i];
    ReadAhead(library_, job.hostPath, kReadAheadBytes, job.directoryFd);
  }
}

int ParallelScan::DirectoryFdOf(const std::string& hostPath) {
  const std::string_view directory = HostDirectoryOf(hostPath);
  if (directory.empty() || !library_.IsGivenDirectory(directory)) return -1;
  auto found = directories_.find(directory);
  if (found == directories_.end()) {
    found = directories_.emplace(std::string(directory), HeldDirectory::Open(std::string(directory)))
                .first;
  }
  return found->second.fd();
}

ScanOutcome ParallelScan::ScanFile(ItemScanner& scanner, const Job& job, bool coldStart,
                                   const std::function<void()>& turn) {
  std::optional<HostFile> file;
  try {
    file.emplace(job.directoryFd >= 0 ? HostFile::OpenItem(library_, job.hostPath, job.directoryFd)
                                      : HostFile::OpenItem(library_, job.hostPath));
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
    const bool match = scanner.Matches(watched);
    bytesRead_.fetch_add(watched.bytesRead(), std::memory_order_relaxed);
    return {match ? ScanOutcome::Kind::kMatch : ScanOutcome::Kind::kNoMatch};
  } catch (const HostError& error) {
    return {ScanOutcome::Kind::kFailed, error.number()};
  }
}

void ParallelScan::NoteTurn(Job& job, size_t file) {
  if (stopping_) throw Stopped{};
  ++job.turns;
  WakeAwaiter(file);
}

void ParallelScan::Finish(Job& job, size_t file, ScanOutcome outcome,
                          std::exception_ptr failure) {
  job.outcome = outcome;
  job.failure = std::move(failure);
  job.done = true;
  WakeAwaiter(file);
}

void ParallelScan::WakeAwaiter(size_t file) {
  // Await names the job under the lock before it looks at the job: either
  // it sees what changed, or this sees the name and passes the lock, which
  // Await gives up only in its wait, before the wake-up.
  if (awaited_ != file) return;
  { const std::lock_guard lock(mutex_); }
  progress_.notify_all();
}

void ParallelScan::Learn(bool fromStorage) {
  const std::lock_guard lock(mutex_);
  readAhead_.Learn(fromStorage);
}

}  // namespace nelk
