// Taking ANSI sequences out of texts for ASCII callers.
#include "door/strip_ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// Lines that each hold a sequence, a sequence cut by the line end, or none.
TEST(StripAnsiByLine, GivesWhatEachLineCleanedByItselfGives) {
  const std::vector<std::string> kLines = {
      "\x1b[1;33mHello\x1b[0m", "\x1b[2JWelcome home", "plain text", "",
      "a\x1b[0mb\x1b[1mc", "\x1b\x1b[0mX", "\x1b[0mA\x1b[2J", "\x1b[K", "\x1b[K b\x1b[0m",
      "no m here \x1b[", "more", "m at the start", "\x1b", "\r\x1b[0mafter CR",
  };
  for (const std::string_view lineEnd : {"\n\r", "\n"}) {
    // Every line after every other, so that each meets each as its next line.
    for (const std::string& first : kLines) {
      std::string joined;
      std::string expected;
      for (const std::string& second : kLines) {
        for (std::string line : {first, second}) {
          joined += line + std::string(lineEnd);
          StripAnsi(line);
          expected += line + std::string(lineEnd);
        }
      }
      EXPECT_EQ(StripAnsiByLine(joined), expected) << first;
      // The last line may lack its line end.
      joined += first;
      std::string last = first;
      StripAnsi(last);
      EXPECT_EQ(StripAnsiByLine(joined), expected + last) << first;
    }
  }
}

// Sequences at every offset of long lines, so that each meets the ends of the
// stretches the text is looked through at once: sequences shorter and longer
// than such a stretch, ended by an "m", by the line end or by the text's end.
TEST(StripAnsiByLine, FindsSequencesAtEveryOffset) {
  const std::vector<std::string> kSequences = {
      "\x1b[1;33m", "\x1b[0m\x1b[0;37m", "\x1b[2J", "\x1b\x1b[0m",
      "\x1b[" + std::string(100, '7') + "m", "\x1b[" + std::string(100, '7'),
      "\x1b[" + std::string(200, '7') + "m"};
  for (const std::string& sequence : kSequences) {
    for (size_t offset = 0; offset < 140; ++offset) {
      const std::string line = std::string(offset, 'a') + sequence + std::string(140 - offset, 'b');
      std::string stripped = line;
      StripAnsi(stripped);
      // The next line as the line end leaves it, or with a sequence of its own.
      for (const std::string& next : {std::string("\r"), "\x1b[1m" + std::string(90, 'c')}) {
        std::string nextStripped = next;
        StripAnsi(nextStripped);
        EXPECT_EQ(StripAnsiByLine(line + "\n" + next), stripped + "\n" + nextStripped)
            << offset << " " << sequence.size();
      }
      // The sequence open at the end of the text.
      std::string cut = std::string(offset, 'a') + sequence;
      const std::string kept = cut;
      StripAnsi(cut);
      EXPECT_EQ(StripAnsiByLine(kept), cut) << offset << " " << sequence.size();
    }
  }
}

}  // namespace
}  // namespace nelk
