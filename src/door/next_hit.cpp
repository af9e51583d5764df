// The viewer's jump: where the page begins that shows the next line holding the viewer's words.
#include "door/next_hit.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <vector>

#include "door/screen_rows.h"
#include "door/strip_ansi.h"
#include "door/text_viewer.h"
#include "door/word_finder.h"

namespace nelk {
namespace {

// Reads the text line by line, each in pieces, telling whether a line holds
// the words and keeping the colour in force after it.
class HitReader {
 public:
  HitReader(LineReader& lines, const ViewerWords& words, const HitPage& page)
      : lines_(lines), rule_(words.rule), page_(page) {
    for (const std::string& word : words.words) {
      finders_.emplace_back(word);
      overlap_ = std::max(overlap_, word.size() - 1);
    }
  }

  // Reads the next line; false when none is left. Only a line that is
  // `looked` at can be a hit.
  bool Read(bool looked, bool& hit, std::string& colour) {
    held_.assign(finders_.size(), false);
    hit = false;
    carry_.clear();
    head_.clear();
    for (bool first = true;; first = false) {
      const LineReader::Piece got = lines_.ReadPiece(piece_, page_.pieceBytes);
      if (got == LineReader::Piece::kNone) return false;
      const bool ends = got == LineReader::Piece::kEndOfLine;
      if (page_.ansi) FollowColour(first, ends, colour);
      if (looked && !hit) hit = Look(ends);
      if (ends) return true;
    }
  }

 private:
  // The colour the viewer takes from the shown part of the line, its first
  // keptBytes; a line read in one piece is not copied for it.
  void FollowColour(bool first, bool ends, std::string& colour) {
    if (first && ends) {
      colour = LastColourOf(std::string_view(piece_).substr(0, page_.keptBytes), colour);
      return;
    }
    if (head_.size() < page_.keptBytes) {
      head_.append(piece_, 0, std::min(piece_.size(), page_.keptBytes - head_.size()));
    }
    if (ends) colour = LastColourOf(head_, colour);
  }

  // Looks at the piece together with the end of the one before, so that a
  // word across two pieces is found; true once the line is a hit.
  bool Look(bool ends) {
    std::string_view text = piece_;
    if (!carry_.empty()) {
      joined_.assign(carry_);
      joined_ += piece_;
      text = joined_;
    }
    for (size_t i = 0; i < finders_.size(); ++i) {
      if (!held_[i] && finders_[i].Find(text) != std::string_view::npos) held_[i] = true;
    }
    if (IsHit(rule_, held_)) return true;
    if (!ends) carry_.assign(text.substr(text.size() - std::min(overlap_, text.size())));
    return false;
  }

  LineReader& lines_;
  const HitRule rule_;
  const HitPage& page_;
  std::vector<WordFinder> finders_;
  size_t overlap_ = 0;  // the longest word less one: what a piece carries into the next
  std::vector<bool> held_;
  std::string piece_, carry_, joined_, head_;
};

// The rows the line at offset takes on the page, as the viewer shows it.
long long RowsOfLineAt(LineReader& lines, uint64_t offset, const HitPage& page) {
  lines.Seek(offset);
  std::string line;
  lines.ReadLineKept(line, page.keptBytes);
  if (!page.ansi) StripAnsi(line);
  return static_cast<long long>(ScreenRows(line, page.screenWidth));
}

// The page of the hit line: the lines above it (the nearest last in
// `above`) that fit on the page with it, or the hit line itself first.
PageStart PageOfHit(LineReader& lines, const std::deque<PageStart>& above, PageStart hitLine,
                    const HitPage& page) {
  long long rows = RowsOfLineAt(lines, hitLine.offset, page);
  PageStart start = std::move(hitLine);
  for (auto line = above.rbegin(); line != above.rend(); ++line) {
    rows += RowsOfLineAt(lines, line->offset, page);
    if (rows > page.rows) break;
    start = *line;
  }
  return start;
}

}  // namespace

std::optional<PageStart> FindNextHit(LineReader& lines, const ViewerWords& words,
                                     const PageStart& onScreen, uint64_t after,
                                     const HitPage& page) {
  if (words.words.empty()) return std::nullopt;
  lines.Seek(onScreen.offset);
  HitReader reader(lines, words, page);
  std::deque<PageStart> above;  // the lines before the one read next, the nearest last
  std::string colour = onScreen.colour;
  for (;;) {
    PageStart line{lines.Offset(), colour};
    bool hit = false;
    if (!reader.Read(line.offset >= after, hit, colour)) return std::nullopt;
    if (hit) return PageOfHit(lines, above, std::move(line), page);
    above.push_back(std::move(line));
    if (above.size() > page.contextLines) above.pop_front();
  }
}

}  // namespace nelk
