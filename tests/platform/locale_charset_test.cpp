// The sysop's terminal's charset from the locale variables.
#include "platform/locale_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/environment_guard.h"

namespace nelk {
namespace {

TEST(LocaleIsUtf8, FollowsLcAllThenLcCtypeThenLang) {
  const EnvironmentGuard guard({"LC_ALL", "LC_CTYPE", "LANG"});
  // Either variable inherited from the shell would outrank LANG and decide the first check.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_TRUE(LocaleIsUtf8());
  setenv("LC_CTYPE", "C", 1);
  EXPECT_FALSE(LocaleIsUtf8());
  // LC_CTYPE is still C here, so only LC_ALL can make this true; the spelling utf8 counts like
  // UTF-8.
  setenv("LC_ALL", "C.utf8", 1);
  EXPECT_TRUE(LocaleIsUtf8());
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
  EXPECT_FALSE(LocaleIsUtf8());
}

}  // namespace
}  // namespace nelk
