// Taking ANSI sequences out of texts for ASCII callers.
#include "door/strip_ansi.h"

#include <gtest/gtest.h>

namespace nelk {
namespace {

TEST(StripAnsi, RemovesFromEachEscThroughTheNextSmallM) {
  const struct {
    std::string in;
    std::string out;
  } kCases[] = {
      {"\x1b[1;33mHello\x1b[0m", "Hello"},
      // A sequence ending in another letter reaches to the next "m".
      {"\x1b[2JWelcome home", "e home"},
      {"plain text", "plain text"},
      {"", ""},
      {"\x1b[1;33MUpper mark", "ark"},
      {"a\x1b[0mb\x1b[1mc", "abc"},
      {"\x1b\x1b[0mX", "X"},
      // An ESC with no "m" after it ends the removal; the rest stays.
      {"\x1b[0mA\x1b[2J", "A\x1b[2J"},
      {"\x1b[K", "\x1b[K"},
  };
  for (const auto& c : kCases) {
    std::string text = c.in;
    StripAnsi(text);
    EXPECT_EQ(c.out, text) << c.in;
  }
}

}  // namespace
}  // namespace nelk
