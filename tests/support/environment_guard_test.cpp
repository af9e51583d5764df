// Tests of the guard that puts environment variables back.
#include "support/environment_guard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace nelk {
namespace {

// Puts a guard over a set, an empty and an unset variable, changes all three while it lives and
// compares them afterwards. Variable gives nullopt for unset and "" for empty, so the two cannot
// be confused, and it copies the value because later changes may invalidate getenv's pointer.
std::optional<std::string> Variable(const char* name) {
  const char* value = ::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(EnvironmentGuardTest, RestoresValuesAndUnsetsWhatWasUnset) {
  ::setenv("NELK_GUARD_SET", "before", 1);
  ::setenv("NELK_GUARD_EMPTY", "", 1);
  ::unsetenv("NELK_GUARD_UNSET");
  {
    const EnvironmentGuard guard({"NELK_GUARD_SET", "NELK_GUARD_EMPTY", "NELK_GUARD_UNSET"});
    ::unsetenv("NELK_GUARD_SET");
    ::setenv("NELK_GUARD_EMPTY", "changed", 1);
    ::setenv("NELK_GUARD_UNSET", "", 1);
  }
  EXPECT_EQ(Variable("NELK_GUARD_SET"), "before");
  EXPECT_EQ(Variable("NELK_GUARD_EMPTY"), "");
  EXPECT_EQ(Variable("NELK_GUARD_UNSET"), std::nullopt);
  ::unsetenv("NELK_GUARD_SET");
  ::unsetenv("NELK_GUARD_EMPTY");
}

}  // namespace
}  // namespace nelk
