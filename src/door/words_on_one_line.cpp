// Whether one line of a block of whole lines holds every word of a search.
#include "door/words_on_one_line.h"

#include <string.h>

#include "shared/line_reader.h"

namespace nelk {
namespace {

constexpr size_t kNone = std::string_view::npos;

// The start of the line that holds the byte at `at`, looking back no further
// than from (a line's start).
size_t LineStartOf(std::string_view text, size_t from, size_t at) {
  const char* const begin = text.data() + from;
  const void* lf = memrchr(begin, '\n', at - from);
  // A CR after that LF is nearer; only the bytes after the LF are looked at.
  const char* after = lf != nullptr ? static_cast<const char*>(lf) + 1 : begin;
  const void* cr = memrchr(after, '\r', static_cast<size_t>(text.data() + at - after));
  if (cr != nullptr) after = static_cast<const char*>(cr) + 1;
  return static_cast<size_t>(after - text.data());
}

// The next place of one word, looked for again only when the search has
// passed the place found last.
struct NextPlace {
  size_t at = 0;
  bool known = false;

  size_t From(const WordFinder& finder, std::string_view text, size_t from) {
    if (!known || (at != kNone && at < from)) {
      at = finder.Find(text, from);
      known = true;
    }
    return at;
  }
};

}  // namespace

bool OneLineHoldsAll(std::string_view text, const std::vector<WordFinder>& finders) {
  if (finders.empty()) return false;
  if (finders.size() == 1) return finders[0].Find(text) != kNone;
  std::vector<NextPlace> next(finders.size());
  size_t from = 0;  // no line before it holds every word
  for (;;) {
    // The line of the first word's next place must hold the others too.
    const size_t at = next[0].From(finders[0], text, from);
    if (at == kNone) return false;
    const size_t start = LineStartOf(text, from, at);
    const size_t lineEnd = FindLineEnd(text, at);
    const size_t end = lineEnd == kNone ? text.size() : lineEnd;
    bool all = true;
    for (size_t k = 1; k < finders.size() && all; ++k) {
      const size_t place = next[k].From(finders[k], text, start);
      if (place == kNone) return false;  // no later line holds this word
      // The lines before the one holding this word's next place hold none of it.
      if (place >= end) {
        from = LineStartOf(text, end, place);
        all = false;
      }
    }
    if (all) return true;
  }
}

}  // namespace nelk
