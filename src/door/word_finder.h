// A search word found in text as it stands, its letters in either case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "door/rare_byte_scan.h"

namespace nelk {

/// Finds one search word (in capitals, as FoldCase makes them) in text that is
/// not turned into capitals: where the text folded by FoldCase holds the word.
/// It looks for the places where the word's rarest bytes in ordinary text
/// stand, each in either case, with vector code (NextRareBytesPlace), and
/// tests the whole word only there, so that most bytes of a text are looked
/// at once and never copied.
class WordFinder {
 public:
  explicit WordFinder(std::string word);

  /// The offset of the first place at or after from where the text holds
  /// the word, its letters in either case; npos when there is none.
  size_t Find(std::string_view text, size_t from = 0) const;

  /// How often ordinary text holds the bytes looked for where the word has
  /// them, per byte: lower is rarer.
  double commonness() const { return commonness_; }

 private:
  bool HoldsWordAt(const char* at) const;

  std::string word_;
  RareBytes rare_;          // the bytes looked for
  bool matchable_ = true;   // false when a byte is no capital FoldCase makes: no text holds it
  double commonness_ = 0;
};

}  // namespace nelk
