// What a running program of the tests holds in memory, as the kernel counts it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace nelk {

class DoorProcess;

/// The process's peak resident memory so far in KiB (VmHWM), or nullopt when
/// its status cannot be read (it has ended, say).
std::optional<long> PeakMemoryKib(pid_t pid);

/// The program's peak memory in KiB, looked at until it ends or the bound passes.
long PeakMemoryUntilExit(DoorProcess& program, std::chrono::steady_clock::duration bound);

}  // namespace nelk
