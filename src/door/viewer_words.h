// The words the text viewer marks and jumps to: those of the call's latest search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nelk {

/// Which lines hold the words for a jump.
enum class HitRule : unsigned char {
  kAllOnOneLine,  // every word on the line (the full-text search, the viewer's own words)
  kAnyWord,       // one of them at least (the keyword search)
};

/// The viewer's words: in capitals as FoldCase makes them, each of two or
/// more characters, at most five; none before the call's first search.
struct ViewerWords {
  std::vector<std::string> words;
  HitRule rule = HitRule::kAllOnOneLine;
};

/// The words of a caller's text as a search takes them (letters folded as
/// FoldCase does, split at blanks), with the rule for their hits.
ViewerWords ViewerWordsOf(std::string_view text, HitRule rule);

/// Whether a line is a hit, given which of the words it holds (one flag a
/// word, in their order).
bool IsHit(HitRule rule, const std::vector<bool>& held);

}  // namespace nelk
