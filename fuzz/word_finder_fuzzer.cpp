// Fuzzes the search words' finder and the one-line test against text folded into capitals.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/search_words.h"
#include "door/word_finder.h"
#include "door/words_on_one_line.h"
#include "fuzz_check.h"
#include "shared/bytes.h"

namespace {

using nelk::fuzz::Expect;

// The answer by definition: a stretch between line ends, folded, holds every word.
bool FoldedLinesAnswer(const std::string& text, const std::vector<std::string>& words) {
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    if (nelk::HoldsAllWords(nelk::FoldedCase(text.substr(start, end - start)), words)) return true;
    if (end == text.size()) return false;
    start = end + 1;
  }
}

// A word as the door's search words are: folded, no blank or control byte.
// Its bytes come mostly from a few letters and code-page capitals, so that
// the text often holds it, sometimes from anywhere.
std::string WordFrom(FuzzedDataProvider& data) {
  static constexpr char kBytes[] = {'A', 'B', 'E', 'Q', '\x8e', '\x99', '\xa5', '@', '['};
  std::string word(data.ConsumeIntegralInRange<size_t>(1, 40), 'A');
  for (char& c : word) {
    const auto pick = data.ConsumeIntegral<uint8_t>();
    c = pick < 200 ? kBytes[pick % sizeof kBytes] : nelk::CapitalOf(static_cast<char>(pick));
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') c = 'A';
  }
  return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::vector<std::string> words(data.ConsumeIntegralInRange<size_t>(1, 5));
  for (std::string& word : words) word = WordFrom(data);
  const size_t from = data.ConsumeIntegral<uint16_t>();
  const std::string text = data.ConsumeRemainingBytesAsString();

  const std::string folded = nelk::FoldedCase(text);
  std::vector<nelk::WordFinder> finders;
  for (const std::string& word : words) {
    finders.emplace_back(word);
    Expect(finders.back().Find(text, from) == folded.find(word, from),
           "the finder gives the folded text's first place of the word");
  }
  Expect(nelk::OneLineHoldsAll(text, finders) == FoldedLinesAnswer(text, words),
         "one line holds every word where a folded line does");
  return 0;
}
