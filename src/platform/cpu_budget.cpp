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

// The fewest CPUs that quotaOf (a group directory's limit, or nothing)
// gives for the group at root and every group above it up to root.
template <class QuotaOf>
std::optional<size_t> FewestUpToRoot(const std::string& root, std::string_view group,
                                     const QuotaOf& quotaOf) {
  std::optional<size_t> fewest;
  for (;;) {
    while (group.ends_with('/')) group.remove_suffix(1);
    const std::optional<size_t> cpus = quotaOf(root + std::string(group));
    if (cpus) fewest = std::min(fewest.value_or(*cpus), *cpus);
    if (group.empty()) return fewest;
    group = group.substr(0, group.rfind('/'));
  }
}

std::string_view WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

// The CPUs of a quota over a period, rounded up, at least 1.
std::optional<size_t> CpusOf(std::optional<uint64_t> quota, std::optional<uint64_t> period) {
  if (!quota || !period || *period == 0) return std::nullopt;
  return static_cast<size_t>(std::max<uint64_t>(1, (*quota + *period - 1) / *period));
}

size_t AffinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace

std::optional<size_t> CpusOfCpuMax(std::string_view text) {
  text = WithoutLineEnd(text);
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  return CpusOf(NumberOf(text.substr(0, blank)), NumberOf(text.substr(blank + 1)));
}

std::optional<size_t> CpusOfCfsQuota(std::string_view quota, std::string_view period) {
  return CpusOf(NumberOf(WithoutLineEnd(quota)), NumberOf(WithoutLineEnd(period)));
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

std::optional<std::string> CpuControllerGroupOf(std::string_view procCgroup) {
  while (!procCgroup.empty()) {
    const size_t end = std::min(procCgroup.find('\n'), procCgroup.size());
    const std::string_view line = procCgroup.substr(0, end);
    const size_t first = line.find(':');
    const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second != std::string_view::npos && second + 1 < line.size() && line[second + 1] == '/') {
      std::string_view controllers = line.substr(first + 1, second - first - 1);
      while (!controllers.empty()) {
        const size_t comma = std::min(controllers.find(','), controllers.size());
        if (controllers.substr(0, comma) == "cpu") return std::string(line.substr(second + 1));
        controllers.remove_prefix(std::min(comma + 1, controllers.size()));
      }
    }
    procCgroup.remove_prefix(std::min(end + 1, procCgroup.size()));
  }
  return std::nullopt;
}

std::optional<size_t> GroupCpuLimit(const std::string& root, std::string_view group) {
  return FewestUpToRoot(root, group, [](const std::string& directory) -> std::optional<size_t> {
    const std::optional<std::string> text = SmallFileText(directory + "/cpu.max");
    return text ? CpusOfCpuMax(*text) : std::nullopt;
  });
}

std::optional<size_t> CpuControllerLimit(const std::string& root, std::string_view group) {
  return FewestUpToRoot(root, group, [](const std::string& directory) -> std::optional<size_t> {
    const std::optional<std::string> quota = SmallFileText(directory + "/cpu.cfs_quota_us");
    const std::optional<std::string> period = SmallFileText(directory + "/cpu.cfs_period_us");
    return quota && period ? CpusOfCfsQuota(*quota, *period) : std::nullopt;
  });
}

size_t CpuBudget() {
  size_t budget = AffinityCpus();
  const std::optional<std::string> own = SmallFileText("/proc/self/cgroup");
  if (!own) return budget;
  const auto lower = [&budget](std::optional<size_t> limit) {
    if (limit) budget = std::min(budget, *limit);
  };
  if (const std::optional<std::string> group = UnifiedGroupOf(*own)) {
    lower(GroupCpuLimit(std::string(kControlGroupRoot), *group));
  }
  // A host may have the cpu controller in an older tree beside the unified one.
  if (const std::optional<std::string> group = CpuControllerGroupOf(*own)) {
    for (const std::string_view root : kCpuControllerRoots) {
      if (!SmallFileText(std::string(root) + "/cpu.cfs_period_us")) continue;
      lower(CpuControllerLimit(std::string(root), *group));
      break;
    }
  }
  return budget;
}

}  // namespace nelk
