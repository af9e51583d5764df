// Tests of the Enter filter: CR, CR LF and CR NUL each give one CR, without waiting after the CR.
#include "terminal/enter_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace nelk {
namespace {

using namespace std::string_literals;

std::string Filter(EnterFilter& filter, const std::string& bytes) {
  std::string kept;
  for (const char c : bytes) {
    if (filter.Keep(c)) kept.push_back(c);
  }
  return kept;
}

TEST(EnterFilter, CollapsesTheEnterSequences) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case kCases[] = {
      {"a\r\nb"s, "a\rb"s},
      {"a\r\0b"s, "a\rb"s},
      {"a\rb"s, "a\rb"s},
      {"\r\r\n\r\0\0"s, "\r\r\r\0"s},  // only the byte right after a CR goes
      {"\n\0a\nb\0"s, "\n\0a\nb\0"s},  // LF and NUL elsewhere stay
      {"\r\n\n"s, "\r\n"s},
  };
  for (const Case& c : kCases) {
    EnterFilter filter;
    EXPECT_EQ(Filter(filter, c.in), c.out) << "input of " << c.in.size() << " bytes";
  }
}

TEST(EnterFilter, TheTailMayComeInALaterPiece) {
  EnterFilter filter;
  EXPECT_EQ(Filter(filter, "x\r"), "x\r");
  EXPECT_EQ(Filter(filter, "\ny"), "y");
  EXPECT_EQ(Filter(filter, "\r"), "\r");
  EXPECT_EQ(Filter(filter, "\0z"s), "z");
}

}  // namespace
}  // namespace nelk
