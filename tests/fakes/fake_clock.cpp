// A clock for tests: time moves only when the door waits.
#include "fakes/fake_clock.h"


#include <stdexcept>

namespace nelk::testing {

void FakeClock::Wait(std::span<const int>, double timeoutSeconds) {
  ++waits_;
  std::optional<double> until;
  if (timeoutSeconds >= 0) until = now_ + timeoutSeconds;
  for (const auto& next : sources_) {
    const std::optional<double> event = next();
    if (event && *event > now_ && (!until || *event < *until)) until = *event;
  }
  if (!until) throw std::logic_error("the door waits for ever: nothing is scripted");
  if (waits_ > 100000) throw std::logic_error("the door keeps waiting: a spin");
  waited_ += *until - now_;
  now_ = *until;
}

}  // namespace nelk::testing
