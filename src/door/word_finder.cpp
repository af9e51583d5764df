// A search word found in text as it stands, its letters in either case.
#include "door/word_finder.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

#include "shared/bytes.h"

namespace nelk {
namespace {

// How many of 10000 bytes of ordinary text (English prose in lines, some
// numbers and signs, few code-page bytes) are the byte: a guide to the
// bytes a word is looked for by, not a measure.
constexpr std::array<int, 256> kBytesPer10000 = [] {
  std::array<int, 256> table{};
  for (size_t byte = 0; byte < 256; ++byte) {
    table[byte] = byte < 32 || byte == 127 ? 1 : byte < 128 ? 5 : 2;
  }
  // The letters by their use in English, both cases together; one in ten a capital.
  constexpr std::string_view kLetters = "ETAOINSHRDLCUMWFGYPBVKJXQZ";
  constexpr int kLetterCounts[] = {990, 710, 640, 585, 545, 525, 490, 475, 470,
                                   335, 310, 220, 220, 190, 185, 170, 155, 155,
                                   150, 115, 75,  60,  12,  12,  8,   6};
  for (size_t i = 0; i < kLetters.size(); ++i) {
    const auto capital = static_cast<unsigned char>(kLetters[i]);
    table[capital] = (kLetterCounts[i] + 9) / 10;
    table[capital + 32] = kLetterCounts[i] - table[capital];
  }
  for (unsigned char digit = '0'; digit <= '9'; ++digit) table[digit] = 25;
  constexpr std::pair<char, int> kOthers[] = {{' ', 1600}, {'\r', 150}, {'\n', 150}, {'.', 100},
                                              {',', 100},  {'\'', 30},  {'"', 30},   {'-', 30},
                                              {'\t', 10},  {'\x1b', 10}, {'[', 10},  {';', 10}};
  for (const auto& [byte, count] : kOthers) table[static_cast<unsigned char>(byte)] = count;
  return table;
}();

// Every byte as FoldCase makes it, so that a word is tested without a call per byte.
const std::array<char, 256> kCapitals = [] {
  std::array<char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = CapitalOf(static_cast<char>(byte));
  return table;
}();

char CapitalIn(char c) { return kCapitals[static_cast<unsigned char>(c)]; }

// How often a text holds a byte of the word, both its cases together.
int CommonnessOf(char capital) {
  const auto byte = static_cast<unsigned char>(capital);
  const auto small = static_cast<unsigned char>(SmallOf(capital));
  return kBytesPer10000[byte] + (small != byte ? kBytesPer10000[small] : 0);
}

ByteAt BothCasesAt(const std::string& word, size_t offset) {
  return {offset, static_cast<unsigned char>(word[offset]),
          static_cast<unsigned char>(SmallOf(word[offset]))};
}

// A third byte is tested when places holding two are more common than
// this, per byte of text: the test costs less than stopping at them.
constexpr double kThirdByteAbove = 1.0 / 1500;

// The share of the bytes of ordinary text that are this byte of a word, either case.
double ShareOf(char capital) { return CommonnessOf(capital) * 1e-4; }

// The rarest bytes of a word in ordinary text, and how often a text holds
// them where the word has them, per byte of text.
std::pair<RareBytes, double> RareBytesOf(const std::string& word) {
  std::vector<size_t> byRarity(word.size());
  std::iota(byRarity.begin(), byRarity.end(), 0);
  std::stable_sort(byRarity.begin(), byRarity.end(), [&word](size_t a, size_t b) {
    return CommonnessOf(word[a]) < CommonnessOf(word[b]);
  });
  RareBytes rare;
  rare.bytes[0] = BothCasesAt(word, byRarity[0]);
  // A word of one byte is looked for by that byte twice.
  rare.bytes[1] = BothCasesAt(word, byRarity[word.size() > 1 ? 1 : 0]);
  double commonness = ShareOf(word[byRarity[0]]);
  if (word.size() > 1) commonness *= ShareOf(word[byRarity[1]]);
  if (word.size() > 2 && commonness > kThirdByteAbove) {
    rare.bytes[2] = BothCasesAt(word, byRarity[2]);
    rare.count = 3;
    commonness *= ShareOf(word[byRarity[2]]);
  }
  return {rare, commonness};
}

}  // namespace

WordFinder::WordFinder(std::string word) : word_(std::move(word)) {
  for (const char c : word_) {
    if (CapitalIn(c) != c) matchable_ = false;  // a small letter: no text folds to it
  }
  if (word_.empty()) return;
  std::tie(rare_, commonness_) = RareBytesOf(word_);
}

bool WordFinder::HoldsWordAt(const char* at) const {
  for (size_t i = 0; i < word_.size(); ++i) {
    if (CapitalIn(at[i]) != word_[i]) return false;
  }
  return true;
}

size_t WordFinder::Find(std::string_view text, size_t from) const {
  if (from > text.size() || text.size() - from < word_.size()) return std::string_view::npos;
  if (word_.empty()) return from;
  if (!matchable_) return std::string_view::npos;
  const char* const start = text.data();
  const char* const last = start + text.size() - word_.size();  // the last place the word fits
  for (const char* at = start + from;; ++at) {
    at = NextRareBytesPlace(rare_, at, last);
    if (at == nullptr) return std::string_view::npos;
    if (HoldsWordAt(at)) return static_cast<size_t>(at - start);
  }
}

}  // namespace nelk
