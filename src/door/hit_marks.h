// The viewer's marks: each of the words in a shown line in reverse video.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/word_finder.h"

namespace nelk {

/// What a mark sends before and after the letters it marks: reverse video
/// on and off, which leave every other attribute and the colours as they are.
inline constexpr std::string_view kMarkOn = "\x1b[7m";
inline constexpr std::string_view kMarkOff = "\x1b[27m";

/// A word to mark: how it is found and how many bytes it covers.
struct MarkedWord {
  WordFinder finder;
  size_t size = 0;
};

/// Marks the occurrences of a set of words (in capitals as FoldCase makes
/// them) in the lines of an ANSI text.
class HitMarks {
 public:
  explicit HitMarks(const std::vector<std::string>& words = {});

  /// True when there is nothing to mark: lines go out as they are.
  bool empty() const { return words_.empty(); }

  /// The line with kMarkOn before and kMarkOff after each stretch of it
  /// that occurrences of the words cover, their letters in either case
  /// (occurrences that overlap or touch are one stretch). Only the text
  /// between escape sequences is looked at: an occurrence in a sequence, or
  /// one that a sequence of the line breaks, is not marked.
  std::string Marked(std::string_view line) const;

 private:
  std::vector<MarkedWord> words_;
};

}  // namespace nelk
