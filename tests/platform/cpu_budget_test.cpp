// Tests of the CPUs the program may use: the quota texts, the group's place, the affinity.
#include "platform/cpu_budget.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/scratch_dir.h"

namespace nelk {
namespace {

TEST(CpuBudget, ReadsTheCpusOfAQuota) {
  const struct {
    std::string text;
    std::optional<size_t> cpus;
  } kCases[] = {
      {"max 100000\n", std::nullopt},      // no quota
      {"100000 100000\n", 1},
      {"150000 100000\n", 2},               // a part of a CPU counts whole
      {"400000 100000", 4},
      {"50000 100000\n", 1},                // less than one CPU: still one
      {"1 1000000\n", 1},
      {"200000 50000\n", 4},                // another period
      {"", std::nullopt},
      {"max", std::nullopt},
      {"100000", std::nullopt},             // no period
      {"100000 0\n", std::nullopt},         // no period either
      {"-100000 100000\n", std::nullopt},
      {"100000 100000 7\n", std::nullopt},  // not the host's form
      {"12x 100000\n", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.cpus, CpusOfCpuMax(c.text)) << '"' << c.text << '"';
  }
}

TEST(CpuBudget, FindsTheGroupOfTheUnifiedTree) {
  const struct {
    std::string text;
    std::optional<std::string> group;
  } kCases[] = {
      {"0::/system.slice/nelk@3.service\n", "/system.slice/nelk@3.service"},
      {"0::/\n", "/"},
      // Older per-controller trees beside it, in any order.
      {"12:cpu,cpuacct:/x\n1:name=systemd:/y\n0::/user.slice/z\n", "/user.slice/z"},
      {"0::/a\n10::/b\n", "/a"},
      {"10::/b\n", std::nullopt},  // a line of another tree that ends in "0::"
      {"4:memory:/m\n3:cpu:/c\n", std::nullopt},
      {"0::/../../outside\n", std::nullopt},  // outside the process's namespace
      {"0::/..\n", std::nullopt},
      {"0::/..x\n", "/..x"},
      {"0::\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.group, UnifiedGroupOf(c.text)) << '"' << c.text << '"';
  }
}

// A tree of groups as the host lays it out: the fewest CPUs of the group
// and the groups above it count.
TEST(CpuBudget, TakesTheFewestCpusOfTheGroupAndItsParents) {
  ScratchDir root;
  root.WriteFile("cpu.max", "100000 100000\n");  // the root of a namespace may have one
  root.WriteFile("a/cpu.max", "max 100000\n");
  root.WriteFile("a/b/cpu.max", "300000 100000\n");
  root.WriteFile("a/b/c/cpu.max", "max 100000\n");
  root.WriteFile("free/cpu.max", "max 100000\n");
  root.WriteFile("free/own/cpu.max", "250000 100000\n");
  root.WriteFile("free/own/tight/cpu.max", "90000 100000\n");
  root.WriteFile("bad/cpu.max", "nonsense\n");
  root.MakeDir("bad/none");
  ScratchDir unlimited;
  unlimited.WriteFile("a/cpu.max", "max 100000\n");
  unlimited.MakeDir("a/b");

  EXPECT_EQ(std::optional<size_t>(1), GroupCpuLimit(root.path(), "/a/b/c"));
  EXPECT_EQ(std::optional<size_t>(1), GroupCpuLimit(root.path(), "/"));
  EXPECT_EQ(std::optional<size_t>(1), GroupCpuLimit(root.path(), "/bad/none"));
  std::filesystem::remove(root.PathOf("cpu.max"));
  EXPECT_EQ(std::optional<size_t>(3), GroupCpuLimit(root.path(), "/a/b/c"));
  EXPECT_EQ(std::optional<size_t>(3), GroupCpuLimit(root.path(), "/a/b/"));
  EXPECT_EQ(std::optional<size_t>(3), GroupCpuLimit(root.path(), "/free/own"));
  EXPECT_EQ(std::optional<size_t>(1), GroupCpuLimit(root.path(), "/free/own/tight"));
  EXPECT_EQ(std::nullopt, GroupCpuLimit(root.path(), "/a"));
  EXPECT_EQ(std::nullopt, GroupCpuLimit(root.path(), "/bad/none"));
  EXPECT_EQ(std::nullopt, GroupCpuLimit(root.path(), "/missing/group"));
  EXPECT_EQ(std::nullopt, GroupCpuLimit(unlimited.path(), "/a/b"));
}

// The older per-controller tree: the cpu controller's quota and period files.
TEST(CpuBudget, ReadsTheCpusOfAnOlderTreesQuota) {
  const struct {
    std::string quota;
    std::string period;
    std::optional<size_t> cpus;
  } kCases[] = {
      {"-1\n", "100000\n", std::nullopt},  // no quota
      {"100000\n", "100000\n", 1},
      {"150000\n", "100000\n", 2},
      {"50000\n", "100000\n", 1},
      {"400000", "100000", 4},
      {"200000\n", "0\n", std::nullopt},
      {"", "100000\n", std::nullopt},
      {"12x\n", "100000\n", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.cpus, CpusOfCfsQuota(c.quota, c.period)) << '"' << c.quota << '"';
  }
}

TEST(CpuBudget, FindsTheGroupOfTheCpuControllersTree) {
  const struct {
    std::string text;
    std::optional<std::string> group;
  } kCases[] = {
      {"4:cpu,cpuacct:/system.slice/nelk@3.service\n", "/system.slice/nelk@3.service"},
      {"12:memory:/m\n5:cpuacct,cpu:/docker/abc\n1:name=systemd:/y\n", "/docker/abc"},
      {"3:cpu:/\n", "/"},
      {"2:cpuset:/s\n6:cpuacct:/a\n", std::nullopt},  // other controllers only
      {"0::/system.slice/x\n", std::nullopt},          // the unified tree alone
      {"4:cpu,cpuacct:\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.group, CpuControllerGroupOf(c.text)) << '"' << c.text << '"';
  }
}

// The older tree as a host lays it out, and as a container sees it: there
// the tree's root is the container's group, and the host's path for it is
// not found below it.
TEST(CpuBudget, TakesTheFewestCpusOfTheOlderTreesGroups) {
  ScratchDir host;
  host.WriteFile("cpu.cfs_quota_us", "-1\n");
  host.WriteFile("cpu.cfs_period_us", "100000\n");
  host.WriteFile("system.slice/cpu.cfs_quota_us", "-1\n");
  host.WriteFile("system.slice/cpu.cfs_period_us", "100000\n");
  host.WriteFile("system.slice/nelk@3.service/cpu.cfs_quota_us", "200000\n");
  host.WriteFile("system.slice/nelk@3.service/cpu.cfs_period_us", "100000\n");
  host.WriteFile("user.slice/cpu.cfs_quota_us", "-1\n");
  host.WriteFile("user.slice/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(std::optional<size_t>(2), CpuControllerLimit(host.path(), "/system.slice/nelk@3.service"));
  EXPECT_EQ(std::nullopt, CpuControllerLimit(host.path(), "/user.slice"));
  EXPECT_EQ(std::nullopt, CpuControllerLimit(host.path(), "/"));

  ScratchDir container;
  container.WriteFile("cpu.cfs_quota_us", "300000\n");
  container.WriteFile("cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(std::optional<size_t>(3), CpuControllerLimit(container.path(), "/docker/abc"));
}

// The affinity of the calling thread (taskset sets it for the whole
// program) bounds the budget; no quota raises it.
TEST(CpuBudget, FollowsTheAffinityOfTheProgram) {
  cpu_set_t own;
  CPU_ZERO(&own);
  ASSERT_EQ(0, sched_getaffinity(0, sizeof own, &own));
  const size_t allowed = static_cast<size_t>(CPU_COUNT(&own));
  EXPECT_GE(CpuBudget(), 1u);
  EXPECT_LE(CpuBudget(), allowed);

  size_t pinnedToOne = 0;
  size_t pinnedToTwo = 0;
  std::thread pinned([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
      if (!CPU_ISSET(cpu, &own)) continue;
      CPU_SET(cpu, &set);
      if (++kept == 1) {
        if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) return;
        pinnedToOne = CpuBudget();
      }
    }
    if (kept == 2 && pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0) {
      pinnedToTwo = CpuBudget();
    }
  });
  pinned.join();
  EXPECT_EQ(1u, pinnedToOne);
  if (allowed >= 2) {
    EXPECT_GE(pinnedToTwo, 1u);
    EXPECT_LE(pinnedToTwo, 2u);
  }
}

}  // namespace
}  // namespace nelk
