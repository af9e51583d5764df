// Whether one line of a block of whole lines holds every word of a search.
#pragma once

#include <string_view>
#include <vector>

#include "door/word_finder.h"

namespace nelk {

/// True when one line of text holds every word, each in either case; lines
/// end at CR or LF (a CR LF or LF CR pair ends one line and an empty one,
/// which holds no word). Words hold no CR or LF. The words are looked for
/// in the order given (the rarest first is fastest), each from where the
/// line that could still hold all of them starts: no byte of the text is
/// looked at more than once for each word, lines that hold no word are not
/// looked at as lines, and the text is not changed. No words: false.
bool OneLineHoldsAll(std::string_view text, const std::vector<WordFinder>& finders);

}  // namespace nelk
