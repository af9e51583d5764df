// The words of a search and how an item's text is matched against them.
#include "door/search_words.h"

#include <algorithm>

#include "shared/bytes.h"

namespace nelk {

std::vector<std::string> SplitSearchWords(std::string_view text) {
  std::string rest = TrimLeft(text) + " ";
  std::vector<std::string> words;
  while (!rest.empty() && words.size() < kMaxSearchWords) {
    const size_t blank = rest.find(' ');
    std::string word = rest.substr(0, blank);
    rest = TrimLeft(std::string_view(rest).substr(blank));
    if (word.size() >= 2) words.push_back(std::move(word));
  }
  return words;
}

bool HoldsAllWords(std::string_view text, const std::vector<std::string>& words) {
  return std::all_of(words.begin(), words.end(), [text](const std::string& word) {
    return text.find(word) != std::string_view::npos;
  });
}

}  // namespace nelk
