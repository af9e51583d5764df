// The viewer's marks: where reverse video goes in a shown line, and where it never goes.
#include "door/hit_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "door/screen_rows.h"

namespace nelk {
namespace {

const std::string kOn(kMarkOn);
const std::string kOff(kMarkOff);

// The line with the marks taken out again.
std::string Unmarked(std::string text) {
  for (const std::string& mark : {kOn, kOff}) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
      text.erase(at, mark.size());
    }
  }
  return text;
}

TEST(HitMarks, MarkTheWordsBetweenEscapeSequencesOnly) {
  const struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string line;
    std::string marked;
  } kCases[] = {
      {"a word twice, in either case", {"CAT"}, "a CAT and a cat",
       "a " + kOn + "CAT" + kOff + " and a " + kOn + "cat" + kOff},
      {"two words that overlap: one mark", {"ABC", "BCD"}, "xABCDx", "x" + kOn + "ABCD" + kOff + "x"},
      {"a word that overlaps itself", {"AA"}, "aaaa", kOn + "aaaa" + kOff},
      {"two words that touch: one mark", {"CAT", "DOG"}, "catdog!", kOn + "catdog" + kOff + "!"},
      {"a word that lies in another", {"CAT", "EDUCATION"}, "Education",
       kOn + "Education" + kOff},
      {"at a colour change", {"CAT"}, "\x1b[1;33mcat\x1b[0m cat",
       "\x1b[1;33m" + kOn + "cat" + kOff + "\x1b[0m " + kOn + "cat" + kOff},
      {"inside an escape sequence", {"33M"}, "\x1b[1;33mtext", "\x1b[1;33mtext"},
      {"across a sequence's end", {"MMAT"}, "\x1b[1mmat", "\x1b[1mmat"},
      {"broken by an escape sequence", {"CAT"}, "ca\x1b[1mt", "ca\x1b[1mt"},
      {"after a short sequence", {"CAT"}, "\x1b" "7cat", "\x1b" "7" + kOn + "cat" + kOff},
      {"before a sequence the line cuts off", {"CAT"}, "cat \x1b[1;3cat",
       kOn + "cat" + kOff + " \x1b[1;3cat"},
      {"a control inside a sequence", {"CAT"}, "\x1b[1\tcat", "\x1b[1\tcat"},
      {"case-folded umlauts", {"M\x8eRCHEN"}, "M\x84rchen und M\x8eRCHEN",
       kOn + "M\x84rchen" + kOff + " und " + kOn + "M\x8eRCHEN" + kOff},
      {"code-page letters without a case", {"\xe1" "BC"}, "\xe1" "bc",
       kOn + "\xe1" "bc" + kOff},
      {"no word in the line", {"CAT"}, "a dog", "a dog"},
      {"an empty line", {"CAT"}, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string marked = HitMarks(c.words).Marked(c.line);
    EXPECT_EQ(marked, c.marked);
    EXPECT_EQ(ScreenColumns(marked), ScreenColumns(c.line));
  }
  EXPECT_TRUE(HitMarks().empty());
  EXPECT_TRUE(HitMarks({""}).empty());
}

// Random lines of letters, blanks, umlauts and pieces of sequences: taking
// the marks out gives the line back, they take no columns, they pair up
// without nesting, and what one covers is a word at least and holds no ESC.
TEST(HitMarks, MarksOnlyAddReverseVideoAroundText) {
  std::mt19937 random(20240531);
  const std::string kBytes = "abAB \x84\x8e\x1b[;1m";
  const std::vector<std::string> kWords = {"AB", "BA", "\x8e" "A", "B;"};
  const HitMarks marks(kWords);
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    for (size_t k = random() % 40; k > 0; --k) line += kBytes[random() % kBytes.size()];
    SCOPED_TRACE(line);
    const std::string marked = marks.Marked(line);
    ASSERT_EQ(Unmarked(marked), line);
    EXPECT_EQ(ScreenColumns(marked), ScreenColumns(line));
    for (size_t on = marked.find(kOn); on != std::string::npos; on = marked.find(kOn, on + 1)) {
      const size_t begin = on + kOn.size();
      const size_t off = marked.find(kOff, begin);
      ASSERT_NE(off, std::string::npos);
      const std::string covered = marked.substr(begin, off - begin);
      ASSERT_GE(covered.size(), 2u);
      EXPECT_EQ(covered.find('\x1b'), std::string::npos);
      EXPECT_EQ(marked.find(kOn, begin), marked.find(kOn, off));  // no mark inside a mark
    }
  }
}

}  // namespace
}  // namespace nelk
