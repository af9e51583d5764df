// A search word found in text as it stands, its letters in either case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nelk {

/// Finds one search word (in capitals, as FoldCase makes them) in text that is
/// not turned into capitals: where the text folded by FoldCase holds the word. It scans
/// for the word's rarest byte in ordinary text (both its cases for a letter)
/// with memchr and checks the word around each such byte, so that most bytes
/// of a text are only skipped.
class WordFinder {
 public:
  explicit WordFinder(std::string word);

  /// The offset of the first place at or after from where the text holds
  /// the word, its letters in either case; npos when there is none.
  size_t Find(std::string_view text, size_t from = 0) const;

  /// How common the byte scanned for is in ordinary text: lower is rarer.
  int commonness() const { return commonness_; }

 private:
  bool HoldsWordAt(const char* at) const;

  std::string word_;
  size_t anchor_ = 0;  // the offset in the word of the byte scanned for
  char lower_ = 0;     // that byte as a small letter
  char upper_ = 0;     // and in capitals
  int commonness_ = 0;
};

}  // namespace nelk
