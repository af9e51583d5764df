// Threads that do a piece of work beside the door's own, leaving its signals to it.
#include "platform/worker_thread.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace nelk {
namespace {

// Every signal but those a fault of the running thread raises, which the
// host delivers to that thread whatever its mask.
sigset_t SignalsOfTheProgram() {
  sigset_t set;
  sigfillset(&set);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
    sigdelset(&set, fault);
  }
  return set;
}

// Blocks the program's signals in this thread while it lives, so that a
// thread started meanwhile inherits the mask; restores the mask after.
class BlockedSignals {
 public:
  BlockedSignals() {
    const sigset_t set = SignalsOfTheProgram();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

std::thread StartWorkerThread(std::function<void()> body) {
  const BlockedSignals blocked;
  return std::thread(std::move(body));
}

}  // namespace nelk
