// What a running program of the tests holds in memory, as the kernel counts it.
#pragma once

#include <sys/types.h>

#include <optional>

namespace nelk {

/// The process's peak resident memory so far in KiB (VmHWM), or nullopt when
/// its status cannot be read (it has ended, say).
std::optional<long> PeakMemoryKib(pid_t pid);

}  // namespace nelk
