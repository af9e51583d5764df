// The system's clock: CLOCK_MONOTONIC, localtime_r and poll().
#include "platform/clock.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nelk {

double SystemClock::Monotonic() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double SystemClock::CoarseMonotonic() {
  timespec now{};
  // The same clock as of the last kernel tick: read without the cycle counter.
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::tm SystemClock::LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void SystemClock::Wait(std::span<const int> fds, double timeoutSeconds) {
  std::vector<pollfd> polls;
  for (const int fd : fds) {
    if (fd >= 0) polls.push_back(pollfd{fd, POLLIN, 0});
  }
  // Round up so that a wait for a tick never wakes just before it is due.
  const int timeoutMs =
      timeoutSeconds < 0 ? -1
                         : static_cast<int>(std::ceil(std::min(timeoutSeconds, 86400.0) * 1000.0));
  poll(polls.data(), polls.size(), timeoutMs);
}

}  // namespace nelk
