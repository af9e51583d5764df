// A search word found in text as it stands, its letters in either case.
#include "door/word_finder.h"

#include <array>
#include <utility>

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

// The offset of the word's rarest byte, leaving out the offset `besides`.
size_t RarestOffset(const std::string& word, size_t besides) {
  size_t rarest = besides == 0 ? 1 : 0;
  for (size_t i = rarest + 1; i < word.size(); ++i) {
    if (i != besides && CommonnessOf(word[i]) < CommonnessOf(word[rarest])) rarest = i;
  }
  return rarest;
}

}  // namespace

WordFinder::WordFinder(std::string word) : word_(std::move(word)) {
  for (const char c : word_) {
    if (CapitalIn(c) != c) matchable_ = false;  // a small letter: no text folds to it
  }
  if (word_.empty()) return;
  // A word of one byte is looked for by that byte twice.
  const size_t first = RarestOffset(word_, word_.size());
  const size_t second = word_.size() == 1 ? first : RarestOffset(word_, first);
  pair_ = {BothCasesAt(word_, first), BothCasesAt(word_, second)};
  commonness_ = word_.size() == 1 ? CommonnessOf(word_[first])
                                  : CommonnessOf(word_[first]) * 1e-4 * CommonnessOf(word_[second]);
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
    at = NextPairPlace(pair_, at, last);
    if (at == nullptr) return std::string_view::npos;
    if (HoldsWordAt(at)) return static_cast<size_t>(at - start);
  }
}

}  // namespace nelk
