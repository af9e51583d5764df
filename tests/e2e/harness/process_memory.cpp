// What a running program of the tests holds in memory, as the kernel counts it.
#include "harness/process_memory.h"

#include <sstream>
#include <string>

#include "support/file_bytes.h"

namespace nelk {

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

}  // namespace nelk
