// The viewer's next-hit search against a plain reading of the whole text.
#include "door/next_hit.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "door/screen_rows.h"
#include "door/search_words.h"
#include "door/strip_ansi.h"
#include "door/text_viewer.h"
#include "shared/bytes.h"
#include "shared/line_reader.h"

namespace nelk {
namespace {

// One line of the text as a plain reading takes it: whole, all at once.
struct PlainLine {
  uint64_t offset = 0;
  std::string text;
};

std::vector<PlainLine> PlainLines(const std::string& bytes) {
  StringSource source(bytes);
  LineReader reader(source);
  std::vector<PlainLine> lines;
  for (;;) {
    PlainLine line{reader.Offset(), ""};
    if (!reader.ReadLine(line.text)) return lines;
    lines.push_back(std::move(line));
  }
}

bool PlainHit(const std::string& text, const ViewerWords& words) {
  const std::string folded = FoldedCase(text);
  if (words.rule == HitRule::kAllOnOneLine) return HoldsAllWords(folded, words.words);
  for (const std::string& word : words.words) {
    if (folded.find(word) != std::string::npos) return true;
  }
  return false;
}

// What the viewer shows of a line, and the rows it takes.
std::string Shown(const std::string& text, const HitPage& page) {
  std::string shown = text.substr(0, page.keptBytes);
  if (!page.ansi) StripAnsi(shown);
  return shown;
}

// The page of the first hit from line `after` on, the text read from line
// `first` on, each line whole and in the simplest way.
std::optional<PageStart> PlainNextHit(const std::vector<PlainLine>& lines,
                                      const ViewerWords& words, size_t first,
                                      const std::string& colour, size_t after,
                                      const HitPage& page) {
  std::vector<std::string> colours(lines.size() + 1);  // in force before each line
  colours[first] = colour;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string kept = lines[i].text.substr(0, page.keptBytes);
    colours[i + 1] = page.ansi ? LastColourOf(kept, colours[i]) : colours[i];
    if (i < after || words.words.empty() || !PlainHit(lines[i].text, words)) continue;
    size_t start = i;
    auto rows = static_cast<long long>(ScreenRows(Shown(lines[i].text, page), page.screenWidth));
    while (start > first && i - start < page.contextLines) {
      rows += static_cast<long long>(
          ScreenRows(Shown(lines[start - 1].text, page), page.screenWidth));
      if (rows > page.rows) break;
      --start;
    }
    return PageStart{lines[start].offset, colours[start]};
  }
  return std::nullopt;
}

// A text of random lines: letters of both cases and umlauts (the words'
// stuff), blanks, colour and other sequences, NULs, every kind of line end,
// now and then a long line.
std::string RandomText(std::mt19937& random) {
  const std::vector<std::string> kPieces = {
      "a", "b", "c", "A", "B", "C", "\x84", "\x8e", " ", " ", "xyz", "\x1b[1;33m", "\x1b[0m",
      "\x1b[2J", "\x1b[0;3", std::string(1, '\0'), "\r\n", "\n", "\r", "\n\r", "\r\n"};
  std::string text;
  for (size_t n = random() % 300; n > 0; --n) {
    if (random() % 50 == 0) text += std::string(random() % 200, "ab "[random() % 3]);
    text += kPieces[random() % kPieces.size()];
  }
  return text;
}

ViewerWords RandomWords(std::mt19937& random) {
  const std::string kLetters = "ABC\x8e";
  ViewerWords words;
  words.rule = random() % 2 == 0 ? HitRule::kAllOnOneLine : HitRule::kAnyWord;
  for (size_t n = 1 + random() % 3; n > 0; --n) {
    std::string word;
    for (size_t k = 2 + random() % 2; k > 0; --k) word += kLetters[random() % kLetters.size()];
    words.words.push_back(word);
  }
  return words;
}

HitPage RandomPage(std::mt19937& random) {
  HitPage page;
  page.ansi = random() % 2 == 0;
  page.screenWidth = random() % 2 == 0 ? 80 : 12;
  page.rows = random() % 2 == 0 ? 22 : 4;
  page.keptBytes = random() % 2 == 0 ? 64 * 1024 : 10;
  page.contextLines = random() % 4;
  page.pieceBytes = random() % 2 == 0 ? 1024 * 1024 : 1 + random() % 8;
  return page;
}

TEST(NextHit, FindsThePageAPlainReadingFinds) {
  std::mt19937 random(1994);
  int found = 0;
  for (int n = 0; n < 4000; ++n) {
    const std::string bytes = RandomText(random);
    const std::vector<PlainLine> lines = PlainLines(bytes);
    if (lines.empty()) continue;
    const ViewerWords words = RandomWords(random);
    const HitPage page = RandomPage(random);
    const size_t first = random() % lines.size();
    const size_t after = first + random() % (lines.size() - first + 1);
    const std::string colour = random() % 2 == 0 ? "" : "\x1b[0;31m";
    const uint64_t afterOffset = after < lines.size() ? lines[after].offset : bytes.size();
    SCOPED_TRACE(testing::Message() << "case " << n);
    StringSource source(bytes);
    LineReader reader(source);
    const std::optional<PageStart> got =
        FindNextHit(reader, words, {lines[first].offset, colour}, afterOffset, page);
    const std::optional<PageStart> expected =
        PlainNextHit(lines, words, first, colour, after, page);
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (!got) continue;
    ++found;
    EXPECT_EQ(got->offset, expected->offset);
    EXPECT_EQ(got->colour, expected->colour);
  }
  EXPECT_GT(found, 400);  // the texts and words give hits often enough to test them
}

TEST(NextHit, NoWordsFindNothing) {
  StringSource source("cat\r\ncat\r\n");
  LineReader reader(source);
  EXPECT_FALSE(FindNextHit(reader, {}, {}, 0, HitPage{}));
}

}  // namespace
}  // namespace nelk
