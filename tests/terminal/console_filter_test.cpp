// Tests of the console filter: an ANSI screen's sequences pass, other escapes and controls do not.
#include "terminal/console_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace nelk {
namespace {

using namespace std::string_literals;

struct Case {
  const char* name;
  std::string raw;
  std::string shown;
};

// What the door itself sends the console, and what ANSI screens use.
const Case kPassed[] = {
    {"text and code-page bytes", "Hi \xa0\xb0\xc9\xcd\xbb\xdb\xfe\xff~"s,
     "Hi \xa0\xb0\xc9\xcd\xbb\xdb\xfe\xff~"s},
    {"the controls a screen shows", "a\ab\bc\td\ne\ff\rg"s, "a\ab\bc\td\ne\ff\rg"s},
    {"colours", "\x1b[0m\x1b[1;33;44mX\x1b[m\x1b[38;5;208m\x1b[0;1;5;7;30;47m"s,
     "\x1b[0m\x1b[1;33;44mX\x1b[m\x1b[38;5;208m\x1b[0;1;5;7;30;47m"s},
    {"sixteen colour numbers", "\x1b[0;1;2;3;4;5;7;8;30;31;32;33;34;35;36;37m"s,
     "\x1b[0;1;2;3;4;5;7;8;30;31;32;33;34;35;36;37m"s},
    {"cursor moves", "\x1b[A\x1b[5B\x1b[10C\x1b[999D\x1b[0005A"s,
     "\x1b[A\x1b[5B\x1b[10C\x1b[999D\x1b[0005A"s},
    {"cursor positions", "\x1b[H\x1b[25;80H\x1b[;5f\x1b[999;999H\x1b[3H"s,
     "\x1b[H\x1b[25;80H\x1b[;5f\x1b[999;999H\x1b[3H"s},
    {"erases", "\x1b[J\x1b[0J\x1b[1J\x1b[2J\x1b[K\x1b[1K\x1b[2K"s,
     "\x1b[J\x1b[0J\x1b[1J\x1b[2J\x1b[K\x1b[1K\x1b[2K"s},
    {"save and restore the cursor", "\x1b[s\x1b[10;10Hx\x1b[u"s, "\x1b[s\x1b[10;10Hx\x1b[u"s},
    {"show and hide the cursor", "\x1b[?25l\x1b[?25h"s, "\x1b[?25l\x1b[?25h"s},
    {"the door's clear and home", "\x1b[H\x1b[2J\x1b[2J\x1b[H\x1b[?25h"s,
     "\x1b[H\x1b[2J\x1b[2J\x1b[H\x1b[?25h"s},
    {"the door's prompt start and line up", "\r\x1b[KEnd? \r\x1b[K\x1b[A"s,
     "\r\x1b[KEnd? \r\x1b[K\x1b[A"s},
};

// What the console never gets; the text around each attack stays.
const Case kDropped[] = {
    {"window title ended by BEL", "a\x1b]0;pwned\ab"s, "ab"s},
    {"window title ended by ESC backslash", "a\x1b]2;pwned\x1b\\b"s, "ab"s},
    {"clipboard write", "a\x1b]52;c;cHduZWQ=\ab"s, "ab"s},
    {"DCS, APC, PM and SOS strings",
     "a\x1bP+q544e\x1b\\b\x1b_app\x1b\\c\x1b^pm\x1b\\d\x1bXsos\x1b\\e"s, "abcde"s},
    {"a string holding controls and high bytes", "a\x1b]0;\r\n\xdb\x01x\ab"s, "ab"s},
    {"a string cancelled by CAN or SUB", "a\x1b]0;x\x18" "b\x1bPq\x1a" "c"s, "abc"s},
    {"ESC in a string starts a new sequence", "a\x1b]0;x\x1b[1mb\x1b]0;y\x1b[6nc"s,
     "a\x1b[1mbc"s},
    {"cursor position and status reports", "a\x1b[6nb\x1b[5nc\x1b[?6nd"s, "abcd"s},
    {"terminal identification", "a\x1b[cb\x1b[0cc\x1b[>cd\x1b[=ce\x1bZf"s, "abcdef"s},
    {"window reports and moves", "a\x1b[21tb\x1b[14tc\x1b[3;0;0td"s, "abcd"s},
    {"alternate screen", "a\x1b[?1049hb\x1b[?1049lc\x1b[?47hd\x1b[?1047he"s, "abcde"s},
    {"other modes", "a\x1b[?1000hb\x1b[4hc\x1b[?7ld\x1b[?2004he\x1b[20hf\x1b[?25;1049hg"s,
     "abcdefg"s},
    {"huge numbers", "a\x1b[99999;99999Hb\x1b[1000Ac\x1b[999;1000Hd\x1b[4294967306Ce"s,
     "abcde"s},
    {"more than sixteen colour numbers", "a\x1b[0;1;2;3;4;5;7;8;30;31;32;33;34;35;36;37;40mb"s,
     "ab"s},
    {"too many numbers for a move", "a\x1b[1;2;3Hb\x1b[1;1Ac\x1b[2;2Jd\x1b[1s"s, "abcd"s},
    {"parameters too long", "a\x1b["s + std::string(100, '0') + "1mb"s, "ab"s},
    {"erase of the scrollback", "a\x1b[3Jb\x1b[3Kc"s, "abc"s},
    {"other control sequences",
     "a\x1b[rb\x1b[1;24rc\x1b[2 qd\x1b[5ie\x1b[Lf\x1b[Gg\x1b[38:5:1mh\x1b[?5W"s, "abcdefgh"s},
    {"charset designations", "a\x1b(0b\x1b)Bc\x1b%Gd\x1b#8e\x1b*<f"s, "abcdef"s},
    {"two-byte escapes", "a\x1b" "cb\x1b" "7\x1b" "8c\x1b=d\x1b>e\x1b" "Df\x1bMg\x1bNh"s,
     "abcdefgh"s},
    {"lone controls", "a\x00\x01\x05\x0e\x0f\x11\x13\x18\x1a\x1c\x1f\x7f" "b"s, "ab"s},
    {"the review's item line",
     "Title\x1b]0;owned\a here\x1b[6n\x1b[?1049h\x1b[99999;99999H.\r\n"s,
     "Title here.\r\n"s},
    {"an unknown switch in the door's error text",
     "Command error: -X\x1b]0;pwned\a\r\n"s, "Command error: -X\r\n"s},
};

// Sequences that end before they are whole: nothing of them is passed, and
// what broke them off is taken as it would be in text.
const Case kBroken[] = {
    {"ESC before a high byte", "a\x1b\xb0" "b"s, "a\xb0" "b"s},
    {"ESC before a shown control", "a\x1b\r\n"s, "a\r\n"s},
    {"ESC twice", "a\x1b\x1b[1mb"s, "a\x1b[1mb"s},
    {"a sequence broken by a control", "a\x1b[1\r2m"s, "a\r2m"s},
    {"a sequence broken by a high byte", "a\x1b[1\xdbm"s, "a\xdbm"s},
    {"a sequence broken by ESC", "a\x1b[12\x1b[1mb"s, "a\x1b[1mb"s},
    {"a sequence broken by a dropped control", "a\x1b[1\x05m"s, "am"s},
    {"an intermediate escape broken by a control", "a\x1b(\rb"s, "a\rb"s},
    {"the end in mid-sequence", "text\x1b[1;3"s, "text"s},
    {"the end after ESC", "text\x1b"s, "text"s},
};

// The 8-bit controls of a terminal that reads bytes as they come (one in a
// non-UTF-8 locale): 155 is ESC [, 157 starts a window title, 144 a DCS.
const Case kC1Dropped[] = {
    {"a cursor-position request", "a\x9b" "6nb"s, "a6nb"s},
    {"a window title", "a\x9d" "0;title\a"s, "a0;title\a"s},
    {"every 8-bit control", "a\x80\x84\x85\x8d\x90\x9b\x9c\x9d\x9e\x9f" "b"s, "ab"s},
    {"after ESC", "a\x1b\x9b" "6n"s, "a6n"s},
    {"in a sequence", "a\x1b[1\x9b" "6n"s, "a6n"s},
    {"after an intermediate", "a\x1b(\x9d" "b"s, "ab"s},
    {"beside the code page's other bytes", "\xa0\x9f\xff\x9b\xb0"s, "\xa0\xff\xb0"s},
};

void ExpectShown(const Case& c, ConsoleHighBytes high = ConsoleHighBytes::kRaw) {
  ConsoleFilter filter(high);
  EXPECT_EQ(filter.Feed(c.raw), c.shown) << c.name;
}

// Fed in two pieces at every point, and byte by byte.
void ExpectShownInPieces(const Case& c) {
  for (size_t split = 0; split <= c.raw.size(); ++split) {
    ConsoleFilter filter;
    std::string got = filter.Feed(std::string_view(c.raw).substr(0, split));
    got += filter.Feed(std::string_view(c.raw).substr(split));
    EXPECT_EQ(got, c.shown) << c.name << ", split at " << split;
  }
  ConsoleFilter filter;
  std::string got;
  for (const char byte : c.raw) got += filter.Feed(std::string_view(&byte, 1));
  EXPECT_EQ(got, c.shown) << c.name << ", byte by byte";
}

TEST(ConsoleFilter, PassesTheScreensSequences) {
  for (const Case& c : kPassed) ExpectShown(c);
}

TEST(ConsoleFilter, DropsEveryOtherSequenceAndControl) {
  for (const Case& c : kDropped) ExpectShown(c);
}

TEST(ConsoleFilter, DropsASequenceBrokenOff) {
  for (const Case& c : kBroken) ExpectShown(c);
}

TEST(ConsoleFilter, GivesTheSameSplitAnywhere) {
  for (const Case& c : kPassed) ExpectShownInPieces(c);
  for (const Case& c : kDropped) ExpectShownInPieces(c);
  for (const Case& c : kBroken) ExpectShownInPieces(c);
  for (const Case& c : kC1Dropped) ExpectShownInPieces(c);
}

TEST(ConsoleFilter, DropsThe8BitControlsOfARawConsole) {
  for (const Case& c : kC1Dropped) ExpectShown(c);
  std::string high;
  for (int byte = 128; byte < 256; ++byte) high.push_back(static_cast<char>(byte));
  EXPECT_EQ(ConsoleFilter().Feed(high), high.substr(32));
}

// Turned into UTF-8 afterwards, 128 to 159 are CP437 letters (Ç ü é ...).
TEST(ConsoleFilter, LeavesEveryHighByteForTheUtf8Conversion) {
  std::string high;
  for (int byte = 128; byte < 256; ++byte) high.push_back(static_cast<char>(byte));
  ConsoleFilter filter(ConsoleHighBytes::kCp437ToUtf8);
  EXPECT_EQ(filter.Feed(high), high);
  EXPECT_EQ(filter.Feed("a\x9b" "6n\x1b[1\x9b" "6n"s), "a\x9b" "6n\x9b" "6n"s);
  for (const Case& c : kPassed) ExpectShown(c, ConsoleHighBytes::kCp437ToUtf8);
  for (const Case& c : kDropped) ExpectShown(c, ConsoleHighBytes::kCp437ToUtf8);
}

// The scan of plain text takes eight bytes at a time: a control at any place
// of such a block, and in the bytes after the last whole block, is found.
TEST(ConsoleFilter, FindsAControlAtEveryPlaceOfALongText) {
  const std::string text = "The quick brown fox jumps over the lazy dog \xb0\xdb\xa0\xff\x7e";
  for (const std::string& insert :
       {"\x01"s, "\x7f"s, "\x1b[6n"s, "\x1b]0;x\a"s, "\x80"s, "\x9b"s, "\x9f"s}) {
    for (size_t at = 0; at <= text.size(); ++at) {
      ConsoleFilter filter;
      const std::string raw = text.substr(0, at) + insert + text.substr(at);
      EXPECT_EQ(filter.Feed(raw), text) << "at " << at;
    }
  }
}

// One string without its terminator costs the sysop a bounded part of the
// screen, not the rest of the call.
TEST(ConsoleFilter, GivesTheConsoleBackAfterAnUnendedString) {
  ConsoleFilter filter;
  std::string shown = filter.Feed("a\x1b]0;"s + std::string(20000, 'x'));
  shown += filter.Feed("\r\nstill shown");
  EXPECT_EQ(shown.substr(0, 1), "a");
  EXPECT_LT(shown.size(), 20000u);
  EXPECT_EQ(shown.substr(shown.size() - 13), "\r\nstill shown");
}

TEST(ConsoleFilter, AppendsToWhatIsQueued) {
  ConsoleFilter filter;
  std::string queue = "queued ";
  filter.Feed("a\x1b[6nb\x1b[1m", queue);
  EXPECT_EQ(queue, "queued ab\x1b[1m");
}

}  // namespace
}  // namespace nelk
