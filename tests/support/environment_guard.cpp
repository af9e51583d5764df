// A guard that puts named environment variables back when it ends.
#include "support/environment_guard.h"

#include <stdlib.h>

namespace nelk {

EnvironmentGuard::EnvironmentGuard(const std::vector<std::string>& names) {
  saved_.reserve(names.size());
  for (const std::string& name : names) {
    const char* value = ::getenv(name.c_str());
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
}

EnvironmentGuard::~EnvironmentGuard() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

}  // namespace nelk
