// What a running program of the tests holds in memory, as the kernel counts it.
#include "harness/process_memory.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "harness/door_process.h"
#include "support/file_bytes.h"

namespace nelk {

// Measures a process's peak resident memory by scanning the kernel's status text for the VmHWM
// line, once for a pid or repeatedly while a DoorProcess runs. Growth after the last sample is
// missed.
std::optional<long> PeakMemoryKib(pid_t pid) {
  const std::optional<std::string> status =
      ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
  if (!status) return std::nullopt;
  std::istringstream lines(*status);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

long PeakMemoryUntilExit(DoorProcess& program, std::chrono::steady_clock::duration bound) {
  using Clock = std::chrono::steady_clock;
  long peak = 0;
  const auto deadline = Clock::now() + bound;
  while (Clock::now() < deadline) {
    const std::optional<long> now = PeakMemoryKib(program.pid());
    if (!now) break;
    peak = std::max(peak, *now);
    // The brief wait spaces the samples about 2 ms apart and keeps reading the program's output,
    // so it cannot stall on a full pipe.
    if (program.WaitExit(std::chrono::milliseconds(2))) break;
  }
  return peak;
}

}  // namespace nelk
