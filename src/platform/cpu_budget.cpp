// How many CPUs the program may use: its affinity and its control group's CPU quota.
#include "platform/cpu_budget.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/host_error.h"
#include "platform/host_file.h"

namespace nelk {
namespace {

// The host's control-group files are a few lines; more is no such file.
constexpr size_t kMostGroupFileBytes = 64 * 1024;

std::optional<uint64_t> NumberOf(std::string_view text) {
  uint64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The text of a small host file; nothing when it cannot be read.
std::optional<std::string> SmallFileText(const std::string& path) {
  try {
    HostFile file = HostFile::OpenHostPath(path);
    std::string text;
    char block[4096];
    while (text.size() < kMostGroupFileBytes) {
      const size_t got = file.Read(block, sizeof block);
      if (got == 0) return text;
      text.append(block, got);
    }
  } catch (const HostError&) {
  }
  return std::nullopt;
}

size_t AffinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace

std::optional<size_t> CpusOfCpuMax(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::optional<uint64_t> quota = NumberOf(text.substr(0, blank));
  const std::optional<uint64_t> period = NumberOf(text.substr(blank + 1));
  if (!quota || !period || *period == 0) return std::nullopt;
  return static_cast<size_t>(std::max<uint64_t>(1, (*quota + *period - 1) / *period));
}

std::optional<std::string> UnifiedGroupOf(std::string_view procCgroup) {
  constexpr std::string_view kUnified = "0::";
  while (!procCgroup.empty()) {
    const size_t end = std::min(procCgroup.find('\n'), procCgroup.size());
    const std::string_view line = procCgroup.substr(0, end);
    if (line.starts_with(kUnified) && line.size() > kUnified.size() &&
        line[kUnified.size()] == '/') {
      // A group outside the process's control-group namespace shows as
      // "/../..": it has no place in the tree the process sees.
      const std::string_view path = line.substr(kUnified.size());
      if (path == "/.." || path.starts_with("/../")) return std::nullopt;
      return std::string(path);
    }
    procCgroup.remove_prefix(std::min(end + 1, procCgroup.size()));
  }
  return std::nullopt;
}

std::optional<size_t> GroupCpuLimit(const std::string& root, std::string_view group) {
  std::optional<size_t> fewest;
  for (;;) {
    while (group.ends_with('/')) group.remove_suffix(1);
    const std::optional<std::string> text = SmallFileText(root + std::string(group) + "/cpu.max");
    const std::optional<size_t> cpus = text ? CpusOfCpuMax(*text) : std::nullopt;
    if (cpus) fewest = std::min(fewest.value_or(*cpus), *cpus);
    if (group.empty()) return fewest;
    group = group.substr(0, group.rfind('/'));
  }
}

size_t CpuBudget() {
  const size_t affinity = AffinityCpus();
  const std::optional<std::string> own = SmallFileText("/proc/self/cgroup");
  const std::optional<std::string> group = own ? UnifiedGroupOf(*own) : std::nullopt;
  if (!group) return affinity;
  const std::optional<size_t> limit = GroupCpuLimit(std::string(kControlGroupRoot), *group);
  return limit ? std::min(affinity, *limit) : affinity;
}

}  // namespace nelk
