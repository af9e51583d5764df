// The full-text scan of many item files on worker threads, its outcomes taken in order.
#include "door/parallel_scan.h"

#include <system_error>
#include <utility>

#include "door/watched_reading.h"
#include "platform/host_error.h"
#include "platform/host_file.h"
#include "platform/worker_thread.h"
#include "shared/watched_source.h"

namespace nelk {

ParallelScan::ParallelScan(std::vector<std::string> words, const ItemLibrary& library,
                           size_t workers)
    : words_(std::move(words)), library_(library) {
  for (size_t i = 0; i < workers; ++i) {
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
  if (workers_.empty()) {
    if (!ownScanner_) ownScanner_.emplace(words_);
    return ScanFile(*ownScanner_, jobs_[file].hostPath, turn);
  }
  // The job is never moved (jobs are only added at the end) and is read
  // under the lock while a worker may change it.
  unsigned taken = 0;
  for (;;) {
    std::unique_lock lock(mutex_);
    const Job& job = jobs_[file];
    progress_.wait(lock, [&] { return job.done || job.turns > taken; });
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

void ParallelScan::Work() {
  std::optional<ItemScanner> scanner;
  for (;;) {
    size_t file = 0;
    const Job* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      workToDo_.wait(lock, [this] { return stopping_ || nextJob_ < jobs_.size(); });
      if (stopping_) return;
      file = nextJob_++;
      job = &jobs_[file];  // its path is not changed after Add
    }
    try {
      if (!scanner) scanner.emplace(words_);
      Finish(file, ScanFile(*scanner, job->hostPath, [this, file] { NoteTurn(file); }), nullptr);
    } catch (const Stopped&) {
      return;
    } catch (...) {
      Finish(file, {}, std::current_exception());
    }
  }
}

ScanOutcome ParallelScan::ScanFile(ItemScanner& scanner, const std::string& hostPath,
                                   const std::function<void()>& turn) const {
  std::optional<HostFile> file;
  try {
    file.emplace(HostFile::OpenItem(library_, hostPath));
  } catch (const HostError&) {
    return {ScanOutcome::Kind::kMissing};
  }
  try {
    SourceOf<HostFile> source(*file);
    WatchedSource watched(source, kReadTurnBytes, turn);
    return {scanner.Matches(watched) ? ScanOutcome::Kind::kMatch : ScanOutcome::Kind::kNoMatch};
  } catch (const HostError& error) {
    return {ScanOutcome::Kind::kFailed, error.number()};
  }
}

void ParallelScan::NoteTurn(size_t file) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) throw Stopped{};
    ++jobs_[file].turns;
  }
  progress_.notify_all();
}

void ParallelScan::Finish(size_t file, ScanOutcome outcome, std::exception_ptr failure) {
  {
    const std::lock_guard lock(mutex_);
    Job& job = jobs_[file];
    job.outcome = outcome;
    job.failure = std::move(failure);
    job.done = true;
  }
  progress_.notify_all();
}

}  // namespace nelk
