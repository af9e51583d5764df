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

/// How many CPUs the program may use: those of its affinity mask
/// (sched_getaffinity: taskset, a unit's CPUAffinity=), no more than its
/// control group's quota allows (a unit's CPUQuota=); at least 1.
size_t CpuBudget();

}  // namespace nelk
