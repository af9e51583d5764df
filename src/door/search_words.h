// The words of a search and how an item's text is matched against them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nelk {

/// The most words a search takes.
inline constexpr size_t kMaxSearchWords = 5;

/// Splits the caller's text at blanks into at most five words of two or more
/// characters; shorter words are dropped without counting, the rest after
/// the fifth word is ignored.
std::vector<std::string> SplitSearchWords(std::string_view text);

/// True when every word occurs in the text as a plain substring (tried in
/// order, stopping at the first missing one); no words match everything.
bool HoldsAllWords(std::string_view text, const std::vector<std::string>& words);

}  // namespace nelk
