// The words the text viewer marks and jumps to: those of the call's latest search.
#include "door/viewer_words.h"

#include <algorithm>

#include "door/search_words.h"
#include "shared/bytes.h"

namespace nelk {

ViewerWords ViewerWordsOf(std::string_view text, HitRule rule) {
  return {SplitSearchWords(FoldedCase(text)), rule};
}

bool IsHit(HitRule rule, const std::vector<bool>& held) {
  if (held.empty()) return false;  // no words: no line is a hit
  const auto yes = [](bool b) { return b; };
  return rule == HitRule::kAnyWord ? std::any_of(held.begin(), held.end(), yes)
                                   : std::all_of(held.begin(), held.end(), yes);
}

}  // namespace nelk
