// A guard that puts named environment variables back when it ends.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nelk {

/// Remembers the values of the named environment variables (or that they are
/// unset) and restores exactly that when destroyed, whatever was set or unset
/// in between.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(const std::vector<std::string>& names);
  ~EnvironmentGuard();
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace nelk
