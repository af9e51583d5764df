// Tests of the telnet receive engine: commands consumed, data passed, sequences split anywhere.
#include "terminal/telnet_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "terminal/window_size.h"

namespace nelk {
namespace {

using namespace std::string_literals;

// One stream from the peer and what has to be left of it. Both are std::string built from s
// literals, because the streams hold zero bytes, where a plain char pointer would end the text
// early.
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

// Each case gets a new filter, so a command left open by one stream can't swallow the start of the
// next.
TEST(TelnetFilter, GoldenCasesInOneFeed) {
  for (const Case& c : kCases) {
    TelnetFilter filter;
    EXPECT_EQ(filter.Feed(c.raw), c.data) << c.name;
  }
}

// Both parts go through the same filter, so whatever the first part leaves open has to carry over
// to the second. With the stream a 255 255 b split after two bytes, the first 255 must be
// remembered for the second to complete the pair. Splits at 0 and at the full size also feed an
// empty part.
TEST(TelnetFilter, GoldenCasesSplitAtEveryPoint) {
  for (const Case& c : kCases) {
    // Leaves out just the case with 20000 filler bytes: its 20007 bytes at 20008 split points
    // would mean feeding about 400 million bytes.
    if (c.raw.size() > 64) continue;
    for (size_t split = 0; split <= c.raw.size(); ++split) {
      TelnetFilter filter;
      std::string got = filter.Feed(std::string_view(c.raw).substr(0, split));
      got += filter.Feed(std::string_view(c.raw).substr(split));
      EXPECT_EQ(got, c.data) << c.name << ", split at " << split;
    }
  }
}

// Here every byte is a call of its own, so state must survive many calls in a row, not just one.
// The long subnegotiation runs here too.
TEST(TelnetFilter, GoldenCasesByteByByte) {
  for (const Case& c : kCases) {
    TelnetFilter filter;
    std::string got;
    // The length is given explicitly because byte is a single char with no terminator, and may
    // itself be zero.
    for (const char byte : c.raw) got += filter.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(got, c.data) << c.name;
  }
}

// Window-size reports (NAWS, option 31): IAC SB 31 width height IAC SE, two
// bytes each, high first, a 255 among them doubled.
struct SizeCase {
  const char* name;
  std::string raw;
  std::optional<WindowSize> size;  // the size kept after the whole stream
};

// Sizes are high byte times 256 plus low byte: 03 e6 is 3 * 256 + 230 = 998. The cases pin both
// edges of the believed range: 20 by 10 and 998 by 998 are kept, while width 19, height 9 and 999
// either way are refused.
const SizeCase kSizeCases[] = {
    {"100 by 40", "a\xff\xfa\x1f\x00\x64\x00\x28\xff\xf0" "b"s, WindowSize{100, 40}},
    {"the latest report counts",
     "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0\xff\xfa\x1f\x00\x84\x00\x32\xff\xf0"s,
     WindowSize{132, 50}},
    {"a doubled 255 is one byte", "\xff\xfa\x1f\x00\xff\xff\x00\x28\xff\xf0"s,
     WindowSize{255, 40}},
    {"high bytes count", "\xff\xfa\x1f\x03\xe6\x03\xe6\xff\xf0"s, WindowSize{998, 998}},
    {"the smallest believed", "\xff\xfa\x1f\x00\x14\x00\x0a\xff\xf0"s, WindowSize{20, 10}},
    {"0 is not known", "\xff\xfa\x1f\x00\x00\x00\x00\xff\xf0"s, std::nullopt},
    {"a width below 20", "\xff\xfa\x1f\x00\x13\x00\x28\xff\xf0"s, std::nullopt},
    {"a height below 10", "\xff\xfa\x1f\x00\x50\x00\x09\xff\xf0"s, std::nullopt},
    {"999 columns", "\xff\xfa\x1f\x03\xe7\x00\x28\xff\xf0"s, std::nullopt},
    {"999 rows", "\xff\xfa\x1f\x00\x50\x03\xe7\xff\xf0"s, std::nullopt},
    {"a report not believed leaves the one before",
     "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0\xff\xfa\x1f\x00\x00\x00\x00\xff\xf0"s,
     WindowSize{80, 24}},
    {"three bytes are no report", "\xff\xfa\x1f\x00\x50\x00\xff\xf0"s, std::nullopt},
    {"five bytes are no report", "\xff\xfa\x1f\x00\x50\x00\x18\x00\xff\xf0"s, std::nullopt},
    {"a report cut short by a command", "\xff\xfa\x1f\x00\x50\x00\x18\xff\xfb\x01" "b"s,
     std::nullopt},
    {"another option's subnegotiation", "\xff\xfa\x18\x00\x50\x00\x18\xff\xf0"s, std::nullopt},
    {"an unclosed report", "\xff\xfa\x1f\x00\x50\x00\x18"s, std::nullopt},
};

// The size is read only after both parts are fed, so a split inside a number or between a doubled
// 255 must give the same result as no split.
TEST(TelnetFilter, KeepsTheLastBelievableWindowSizeWhereverTheStreamIsSplit) {
  for (const SizeCase& c : kSizeCases) {
    for (size_t split = 0; split <= c.raw.size(); ++split) {
      TelnetFilter filter;
      std::string data = filter.Feed(std::string_view(c.raw).substr(0, split));
      data += filter.Feed(std::string_view(c.raw).substr(split));
      EXPECT_EQ(filter.ReportedWindowSize(), c.size) << c.name << ", split at " << split;
      // A report is never data.
      EXPECT_EQ(data.find_first_not_of("ab"), std::string::npos) << c.name << ", split at " << split;
    }
  }
  // Before any report the size is empty, not some default.
  EXPECT_EQ(TelnetFilter().ReportedWindowSize(), std::nullopt);
}

TEST(TelnetFilter, OutputDoublesIac) {
  std::string queue = "x";
  // The text already queued stays as it is and only the new bytes are escaped: three 255s become
  // six. The literals are broken before b because it is a hex digit and would be read as part of
  // the escape.
  AppendTelnetData(queue, "a\xff" "b\xff\xff"s);
  EXPECT_EQ(queue, "xa\xff\xff" "b\xff\xff\xff\xff"s);
}

}  // namespace
}  // namespace nelk
