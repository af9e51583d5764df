// The viewer's marks: each of the words in a shown line in reverse video.
#include "door/hit_marks.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace nelk {
namespace {

constexpr char kEsc = '\x1b';

// A stretch of a line: [begin, end).
using Stretch = std::pair<size_t, size_t>;

// Where the escape sequence that begins at `esc` ends, as a terminal reads
// it: after ESC [ at the first byte from 64 to 126, after any other ESC at
// the first byte from 48 to 126 (the bytes before it being parameters,
// intermediates or controls the terminal acts on inside the sequence). A
// sequence the line cuts off reaches to its end. No mark goes inside.
size_t SequenceEnd(std::string_view line, size_t esc) {
  size_t at = esc + 1;
  const bool controlSequence = at < line.size() && line[at] == '[';
  const unsigned char lowestFinal = controlSequence ? 64 : 48;
  if (controlSequence) ++at;
  while (at < line.size()) {
    const auto byte = static_cast<unsigned char>(line[at++]);
    if (byte >= lowestFinal && byte <= 126) break;
  }
  return at;
}

// The occurrences of the words in line[begin, end), a stretch of text
// without escape sequences.
void AddOccurrences(const std::vector<MarkedWord>& words, std::string_view line, Stretch text,
                    std::vector<Stretch>& found) {
  const std::string_view upToEnd = line.substr(0, text.second);
  for (const MarkedWord& word : words) {
    for (size_t at = word.finder.Find(upToEnd, text.first); at != std::string_view::npos;
         at = word.finder.Find(upToEnd, at + 1)) {
      found.emplace_back(at, at + word.size);
    }
  }
}

// The stretches the marks cover, in order: overlapping and touching ones joined.
std::vector<Stretch> Joined(std::vector<Stretch> found) {
  std::sort(found.begin(), found.end());
  std::vector<Stretch> joined;
  for (const Stretch& s : found) {
    if (!joined.empty() && s.first <= joined.back().second) {
      joined.back().second = std::max(joined.back().second, s.second);
    } else {
      joined.push_back(s);
    }
  }
  return joined;
}

}  // namespace

HitMarks::HitMarks(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (!word.empty()) words_.push_back({WordFinder(word), word.size()});
  }
}

std::string HitMarks::Marked(std::string_view line) const {
  std::vector<Stretch> found;
  size_t from = 0;
  while (from < line.size()) {
    const void* esc = std::memchr(line.data() + from, kEsc, line.size() - from);
    const size_t end = esc != nullptr ? static_cast<size_t>(static_cast<const char*>(esc) -
                                                            line.data())
                                      : line.size();
    AddOccurrences(words_, line, {from, end}, found);
    from = end < line.size() ? SequenceEnd(line, end) : end;
  }
  if (found.empty()) return std::string(line);
  std::string marked;
  marked.reserve(line.size() + found.size() * (kMarkOn.size() + kMarkOff.size()));
  size_t copied = 0;
  for (const Stretch& s : Joined(std::move(found))) {
    marked.append(line, copied, s.first - copied);
    marked += kMarkOn;
    marked.append(line, s.first, s.second - s.first);
    marked += kMarkOff;
    copied = s.second;
  }
  marked.append(line, copied);
  return marked;
}

}  // namespace nelk
