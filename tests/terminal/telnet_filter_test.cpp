// Tests of the telnet receive engine: commands consumed, data passed, sequences split anywhere.
#include "terminal/telnet_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace nelk {
namespace {

using namespace std::string_literals;

struct Case {
  const char* name;
  std::string raw;
  std::string data;
};

// IAC 255, SE 240, NOP 241, AYT 246, GA 249, SB 250, WILL 251, WONT 252, DO 253, DONT 254.
const Case kCases[] = {
    {"plain text and high bytes pass", "Hi\x80\xb0\xfe\r\0\r\n"s, "Hi\x80\xb0\xfe\r\0\r\n"s},
    {"IAC IAC is one 255", "a\xff\xff" "b\xff\xff\xff\xff"s, "a\xff" "b\xff\xff"s},
    {"negotiation consumed",
     "a\xff\xfb\x01" "b\xff\xfc\x03" "c\xff\xfd\x18" "d\xff\xfe\x1f" "e"s, "abcde"s},
    {"option byte 255 is an option, not data", "a\xff\xfd\xff" "b"s, "ab"s},
    {"plain commands consumed", "a\xff\xf1" "b\xff\xf9" "c\xff\xf6" "d\xff\xf0" "e"s, "abcde"s},
    {"subnegotiation consumed", "a\xff\xfa\x18\x00VT100\xff\xf0" "b"s, "ab"s},
    {"IAC IAC inside a subnegotiation stays inside", "a\xff\xfa\x1f\x00\xff\xff\x00\x18\xff\xf0" "b"s,
     "ab"s},
    // A caller's compression start must not change how what follows is read.
    {"compression subnegotiation leaves data as it is", "a\xff\xfa\x56\xff\xf0" "bcdef"s, "abcdef"s},
    {"a command cuts an unclosed subnegotiation short",
     "a\xff\xfa\x18xyz\xff\xfb\x01" "b"s, "ab"s},
    {"a long subnegotiation leaves nothing behind",
     "a\xff\xfa\x18"s + std::string(20000, 'x') + "\xff\xf0" "b"s, "ab"s},
};

TEST(TelnetFilter, GoldenCasesInOneFeed) {
  for (const Case& c : kCases) {
    TelnetFilter filter;
    EXPECT_EQ(filter.Feed(c.raw), c.data) << c.name;
  }
}

TEST(TelnetFilter, GoldenCasesSplitAtEveryPoint) {
  for (const Case& c : kCases) {
    if (c.raw.size() > 64) continue;
    for (size_t split = 0; split <= c.raw.size(); ++split) {
      TelnetFilter filter;
      std::string got = filter.Feed(std::string_view(c.raw).substr(0, split));
      got += filter.Feed(std::string_view(c.raw).substr(split));
      EXPECT_EQ(got, c.data) << c.name << ", split at " << split;
    }
  }
}

TEST(TelnetFilter, GoldenCasesByteByByte) {
  for (const Case& c : kCases) {
    TelnetFilter filter;
    std::string got;
    for (const char byte : c.raw) got += filter.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(got, c.data) << c.name;
  }
}

TEST(TelnetFilter, OutputDoublesIac) {
  std::string queue = "x";
  AppendTelnetData(queue, "a\xff" "b\xff\xff"s);
  EXPECT_EQ(queue, "xa\xff\xff" "b\xff\xff\xff\xff"s);
}

}  // namespace
}  // namespace nelk
