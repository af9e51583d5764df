// The viewer's jump: where the page begins that shows the next line holding the viewer's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "door/viewer_words.h"
#include "shared/line_reader.h"

namespace nelk {

/// Where a page of the viewer begins: the position of its first line and
/// the colour in force there.
struct PageStart {
  uint64_t offset = 0;
  std::string colour;  // LastColour at the page's start; empty: colour 2
};

/// How the viewer shows the lines of a page, which decides where the page
/// of a hit begins.
struct HitPage {
  bool ansi = true;        // the colour is tracked; else sequences are taken out before counting
  int screenWidth = 80;    // lines wrap at it
  long long rows = 22;     // the rows a page's text fills
  size_t keptBytes = 64 * 1024;  // the first bytes of a line that the viewer shows
  size_t contextLines = 3;       // lines shown above the hit when the text has them and they fit
  size_t pieceBytes = 1024 * 1024;  // a longer line is looked at in pieces of this
};

/// Reads the text from the page on the screen (`onScreen`) on and gives the
/// start of the page that shows the first line beginning at or after
/// `after` that holds the words by their rule (their letters in either
/// case, as FoldCase folds them): as many as contextLines lines above that
/// line as fit on the page with it, none above `onScreen`, and the colour in
/// force there as the viewer tracks it. Nothing when no line to the end of
/// the text holds them, or there are no words. A line is looked at in
/// overlapping pieces, so that memory stays bounded whatever its length.
/// The reader's position is left anywhere; whatever its source throws (a
/// stop key during a long read, a HostError) passes through.
std::optional<PageStart> FindNextHit(LineReader& lines, const ViewerWords& words,
                                     const PageStart& onScreen, uint64_t after,
                                     const HitPage& page);

}  // namespace nelk
