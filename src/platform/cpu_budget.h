// How many CPUs the program may use: its affinity and its control group's CPU quota.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nelk {

/// Where the host mounts the unified control-group tree.
inline constexpr std::string_view kControlGroupRoot = "/sys/fs/cgroup";

/// The CPUs a cpu.max text allows ("QUOTA PERIOD" in microseconds, as the
/// host writes it): the quota over the period rounded up, at least 1;
/// nothing for "max" (no quota) or text of no such form.
std::optional<size_t> CpusOfCpuMax(std::string_view text);

/// The path of the process's group in the unified tree, from the text of
/// /proc/self/cgroup: the line "0::PATH"; nothing when there is none (a
/// host with only the older per-controller trees) or when the group lies
/// outside the process's control-group namespace ("0::/../x").
std::optional<std::string> UnifiedGroupOf(std::string_view procCgroup);

/// The fewest CPUs that the cpu.max files of the group and of every group
/// above it, up to the root of the tree at `root`, allow; nothing when none
/// of them sets a quota. A missing or unreadable file sets none (the root
/// group has no cpu.max).
std::optional<size_t> GroupCpuLimit(const std::string& root, std::string_view group);

/// Where a host with the older per-controller trees mounts the cpu
/// controller's tree, in the order they are tried.
inline constexpr std::string_view kCpuControllerRoots[] = {
    "/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpuacct,cpu"};

/// The CPUs the older tree's cpu.cfs_quota_us and cpu.cfs_period_us texts
/// allow (microseconds): the quota over the period rounded up, at least 1;
/// nothing for a quota of -1 (none) or text of no such form.
std::optional<size_t> CpusOfCfsQuota(std::string_view quota, std::string_view period);

/// The path of the process's group in the older tree of the cpu controller,
/// from the text of /proc/self/cgroup: the line "N:LIST:PATH" whose
/// comma-separated LIST names "cpu"; nothing when there is none.
std::optional<std::string> CpuControllerGroupOf(std::string_view procCgroup);

/// GroupCpuLimit for the older tree at `root`: the fewest CPUs that the
/// cpu.cfs_quota_us and cpu.cfs_period_us files of the group and of every
/// group above it allow. In a container the tree's root is the container's
/// own group, below which the group's path as the host names it is not
/// found: going up then ends at that root, whose quota is the container's.
std::optional<size_t> CpuControllerLimit(const std::string& root, std::string_view group);

/// How many CPUs the program may use: those of its affinity mask
/// (sched_getaffinity: taskset, a unit's CPUAffinity=), no more than its
/// control group's quota allows (a unit's CPUQuota=), in the unified tree or
/// in the older cpu controller's tree, whichever the host has; at least 1.
size_t CpuBudget();

}  // namespace nelk
