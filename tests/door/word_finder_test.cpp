// Finding a search word in text as it stands, its letters in either case.
#include "door/word_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "shared/bytes.h"

namespace nelk {
namespace {

// What the finder must answer: the place of the word in the text folded to capitals.
size_t InCapitals(std::string_view text, const std::string& word, size_t from) {
  return FoldedCase(text).find(word, from);
}

TEST(WordFinderTest, FindsWhereTheTextInCapitalsHoldsTheWord) {
  const struct {
    std::string text;
    std::string word;
    size_t from;
  } kCases[] = {
      {"the Quartermaster", "QUARTERMASTER", 0},
      {"quartermaster QUARTERMASTER", "QUARTERMASTER", 1},
      {"qqqQQQquartermastex quartermaster", "QUARTERMASTER", 0},  // near misses first
      {"zz", "ZZZ", 0},                                           // longer than the text
      {"abc", "ABC", 3},
      {"abc", "ABC", 4},                                          // from past the end
      {"x\x84y \x84Y", "\x8eY", 0},                               // a code-page letter
      {"\x8e\x84", "\x8e\x8e", 0},
      {"\x84", "\x84", 0},                                        // its small form never matches
      {"\xc8\xc9\xc9", "\xc9\xc9", 0},                               // a code-page byte
      {"\x87\x80", "\x80\x80", 0},                               // c-cedilla, below its small form
      {"ab{c AB[C", "AB[C", 0},                                    // '[' is no capital of '{'
      {"kettle", "kettle", 0},                                    // a small letter never matches
      {"copper kettle", "KETTLE", 7},
      {"copper kettle", "KETTLE", 8},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(WordFinder(c.word).Find(c.text, c.from), InCapitals(c.text, c.word, c.from))
        << c.text << " / " << c.word << " from " << c.from;
  }
}

// Random texts of both cases of the word's letters and of their neighbours
// in the code (so that the rarest byte lies anywhere in a word, and next to
// bytes that are not its other case).
TEST(WordFinderTest, AgreesWithTheTextInCapitalsOnRandomTexts) {
  const std::string alphabet = "qQuUaAzZ@[`{ \r\n\x84\x8e\x94\x99";
  const std::string words[] = {"QUA", "ZQ", "AZ@", "U", "A[", "UUQUU", "\x8eZ", "\x99\x8e"};
  std::mt19937 random(20261221);
  for (const std::string& word : words) {
    const WordFinder finder(word);
    for (int round = 0; round < 2000; ++round) {
      std::string text(random() % 40, ' ');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
      const size_t from = random() % (text.size() + 2);
      ASSERT_EQ(finder.Find(text, from), InCapitals(text, word, from))
          << "word " << word << ", text " << text << ", from " << from;
    }
  }
}


// Longer texts: words of one to 70 bytes (their letters' both cases and
// code-page pairs among them), planted in either case, whole or cut short,
// around the vector widths' boundaries and at the text's end, among bytes
// that share a byte with them.
TEST(WordFinderTest, AgreesWithTheTextInCapitalsAroundTheVectorSteps) {
  const std::string letters = "SENATORQUZ\x8e\x99\x80\xa5[@ ";
  std::mt19937 random(1105);
  const auto randomIn = [&](const std::string& bytes, size_t size) {
    std::string text(size, ' ');
    for (char& c : text) c = bytes[random() % bytes.size()];
    return text;
  };
  // Either case of each letter, as a text may hold the word.
  const auto anyCase = [&](std::string word) {
    for (char& c : word) c = random() % 2 == 0 ? SmallOf(c) : c;
    return word;
  };
  for (int round = 0; round < 4000; ++round) {
    const size_t size = 1 + random() % (round % 10 == 0 ? 70 : 12);
    const std::string word = randomIn(letters, size);
    std::string text = anyCase(randomIn(letters + "senatorqu\x84\x94\x87\xa4\r\n", random() % 200));
    for (int planted = random() % 4; planted > 0; --planted) {
      const size_t at = std::min<size_t>(text.size(), (random() % 5) * 16 + random() % 3 - 1);
      const std::string copy = anyCase(word).substr(0, word.size() - random() % 2);
      text.insert(std::min(at, text.size()), copy);
    }
    const WordFinder finder(word);
    for (size_t from = 0; from <= text.size(); from += 1 + random() % 40) {
      ASSERT_EQ(finder.Find(text, from), InCapitals(text, word, from))
          << "word " << word << ", text " << text << ", from " << from;
    }
  }
}

}  // namespace
}  // namespace nelk
