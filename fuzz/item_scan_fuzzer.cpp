// Fuzzes the full-text test of an item: ItemScanner against the line reader's lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "door/item_scan.h"
#include "door/search_words.h"
#include "fuzz_check.h"
#include "short_read_source.h"
#include "shared/bytes.h"
#include "shared/line_reader.h"

namespace {

using nelk::fuzz::Expect;
using nelk::fuzz::ShortReadSource;

// The answer by definition: a line as the text reader gives it holds every word.
bool LineReaderAnswer(const std::string& bytes, const std::vector<std::string>& words) {
  nelk::StringSource source(bytes);
  nelk::LineReader lines(source);
  std::string line;
  while (lines.ReadLine(line)) {
    nelk::FoldCase(line);
    if (nelk::HoldsAllWords(line, words)) return true;
  }
  return false;
}

// Words of capitals and a code-page capital (a-umlaut's): no blank or control
// byte, folded as the door's search words are.
std::string WordFrom(FuzzedDataProvider& data) {
  static constexpr char kLetters[] = {'A', 'B', 'C', '\x8e'};
  std::string word(data.ConsumeIntegralInRange<size_t>(1, 4), 'A');
  for (char& c : word) c = kLetters[data.ConsumeIntegralInRange<size_t>(0, 3)];
  return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::vector<std::string> words(data.ConsumeIntegralInRange<size_t>(1, 3));
  for (std::string& word : words) word = WordFrom(data);
  const size_t most = data.ConsumeIntegralInRange<size_t>(1, 64);
  // Small blocks and pieces, so that lines longer than a block are common.
  const nelk::ScanSizes sizes{data.ConsumeIntegralInRange<size_t>(1, 64),
                              data.ConsumeIntegralInRange<size_t>(1, 16)};
  const std::string text = data.ConsumeRemainingBytesAsString();

  const bool expected = LineReaderAnswer(text, words);
  nelk::ItemScanner scanner(words, sizes);
  ShortReadSource shortReads(text, most);
  Expect(scanner.Matches(shortReads) == expected, "short reads give the line reader's answer");
  // The same scanner again, its buffer used before, with whole reads.
  nelk::StringSource whole(text);
  Expect(scanner.Matches(whole) == expected, "whole reads give the line reader's answer");
  return 0;
}
