// A search word found in text as it stands, its letters in either case.
#include "door/word_finder.h"

#include <string.h>

#include <utility>

#include "shared/bytes.h"

namespace nelk {
namespace {

// Letters from the most common in ordinary English text to the rarest.
constexpr std::string_view kLettersByUse = "ETAOINSHRDLCUMWFGYPBVKJXQZ";
// Digits, signs and code-page bytes are taken as about as common as G.
constexpr int kOtherCommonness = 10;

int CommonnessOf(char c) {
  const size_t at = kLettersByUse.find(CapitalOf(c));
  if (CapitalOf(c) == SmallOf(c) || at == std::string_view::npos) return kOtherCommonness;
  return static_cast<int>(kLettersByUse.size() - at) * 2;
}

// The next place of c in [from, end), or end.
const char* Next(const char* from, const char* end, char c) {
  const void* found = memchr(from, c, static_cast<size_t>(end - from));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

}  // namespace

WordFinder::WordFinder(std::string word) : word_(std::move(word)) {
  commonness_ = 1 << 30;
  for (size_t i = 0; i < word_.size(); ++i) {
    const int commonness = CommonnessOf(word_[i]);
    if (commonness < commonness_) {
      commonness_ = commonness;
      anchor_ = i;
    }
  }
  if (!word_.empty()) {
    lower_ = SmallOf(word_[anchor_]);
    upper_ = CapitalOf(word_[anchor_]);
  }
}

// A small letter of the word (which search words do not hold) matches no
// byte, as in text turned into capitals.
bool WordFinder::HoldsWordAt(const char* at) const {
  for (size_t i = 0; i < word_.size(); ++i) {
    if (CapitalOf(at[i]) != word_[i]) return false;
  }
  return true;
}

size_t WordFinder::Find(std::string_view text, size_t from) const {
  if (from > text.size() || text.size() - from < word_.size()) return std::string_view::npos;
  if (word_.empty()) return from;
  // The byte scanned for lies anchor_ bytes into each place the word may start.
  const char* const start = text.data();
  const char* scan = start + from + anchor_;
  const char* const end = start + text.size() - (word_.size() - 1 - anchor_);
  // The next place of each case of the byte, kept until the scan passes it.
  const char* nextLower = Next(scan, end, lower_);
  const char* nextUpper = lower_ == upper_ ? end : Next(scan, end, upper_);
  for (;;) {
    const char* hit = nextLower < nextUpper ? nextLower : nextUpper;
    if (hit == end) return std::string_view::npos;
    if (HoldsWordAt(hit - anchor_)) return static_cast<size_t>(hit - anchor_ - start);
    scan = hit + 1;
    if (nextLower < scan) nextLower = Next(scan, end, lower_);
    if (nextUpper < scan) nextUpper = lower_ == upper_ ? end : Next(scan, end, upper_);
  }
}

}  // namespace nelk
