// Whether one line of a block holds every word of a search.
#include "door/words_on_one_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "door/search_words.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

// The answer by definition: a line between two line ends, in capitals, holds every word.
bool LineByLineAnswer(const std::string& text, const std::vector<std::string>& words) {
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    if (HoldsAllWords(FoldedCase(text.substr(start, end - start)), words)) return true;
    if (end == text.size()) return false;
    start = end + 1;
  }
}

std::vector<WordFinder> FindersOf(const std::vector<std::string>& words) {
  return {words.begin(), words.end()};
}

TEST(WordsOnOneLineTest, OneLineMustHoldEveryWord) {
  const struct {
    std::string text;
    std::vector<std::string> words;
  } kCases[] = {
      {"copper\r\nkettle\r\ncopper kettle", {"COPPER", "KETTLE"}},     // the last line, no end
      {"kettle copper\r\n", {"COPPER", "KETTLE"}},                     // in the other order
      {"copper\n\rkettle copper harbour\r", {"COPPER", "KETTLE", "HARBOUR"}},
      {"copper kettle\nharbour", {"COPPER", "KETTLE", "HARBOUR"}},     // one word a line late
      {"copper\rkettle harbour\rcopper", {"COPPER", "KETTLE", "HARBOUR"}},
      // The second word's next place is lines ahead, where the first is again.
      {"copper\ncopper\nx kettle\ny harbour\nharbour kettle copper\n", {"COPPER", "KETTLE", "HARBOUR"}},
      {"copper\ncopper\nx kettle\ny harbour\nharbour kettle\n", {"COPPER", "KETTLE", "HARBOUR"}},
      {"Kettle", {"KETTLE"}},
      {"", {"KETTLE"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(OneLineHoldsAll(c.text, FindersOf(c.words)), LineByLineAnswer(c.text, c.words))
        << c.text;
  }
  EXPECT_FALSE(OneLineHoldsAll("anything", {}));
}

// Random texts of the words' bytes in both cases and line ends, long enough
// for many vector steps and lines, with one to five words.
TEST(WordsOnOneLineTest, AgreesWithTheLinesOneByOneOnRandomTexts) {
  const std::string bytes = "abAB \x84\x8e\r\n";
  const std::vector<std::string> pool = {"AB", "BA", "A\x8e", "AAB", "B", "\x8e\x8e", "ABBA"};
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> words(1 + random() % 5);
    for (std::string& word : words) word = pool[random() % pool.size()];
    std::string text(random() % (round % 20 == 0 ? 3000 : 120), ' ');
    // Line ends rare in some rounds, so that lines are long.
    const size_t ends = round % 2 == 0 ? 2 : 40;
    for (char& c : text) c = bytes[random() % (random() % ends == 0 ? bytes.size() : bytes.size() - 2)];
    ASSERT_EQ(OneLineHoldsAll(text, FindersOf(words)), LineByLineAnswer(text, words))
        << "round " << round << ", " << words.size() << " words, text " << text;
  }
}

}  // namespace
}  // namespace nelk
