// How many rows of the caller's screen a text line takes when it wraps.
#include "door/screen_rows.h"

namespace nelk {
namespace {

constexpr unsigned char kEsc = 27;
constexpr unsigned char kTab = 9;
constexpr unsigned char kDelete = 127;  // terminals ignore it
constexpr size_t kTabStop = 8;

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The end of the escape sequence that begins at `esc`: ESC [ with parameter
// and intermediate bytes and one final byte, or ESC with intermediate bytes
// and one final byte. A sequence cut off by the line's end reaches to it; a
// byte that can end no sequence ends it without being part of it.
size_t EndOfEscape(std::string_view line, size_t esc) {
  size_t at = esc + 1;
  const bool csi = at < line.size() && line[at] == '[';
  if (csi) ++at;
  const unsigned char lastInner = csi ? 0x3f : 0x2f;
  while (at < line.size() && InRange(static_cast<unsigned char>(line[at]), 0x20, lastInner)) ++at;
  const unsigned char firstFinal = csi ? 0x40 : 0x30;
  if (at < line.size() && InRange(static_cast<unsigned char>(line[at]), firstFinal, 0x7e)) ++at;
  return at;
}

}  // namespace

size_t ScreenColumns(std::string_view line) {
  size_t columns = 0;
  size_t at = 0;
  while (at < line.size()) {
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte == kEsc) {
      at = EndOfEscape(line, at);
      continue;
    }
    if (byte == kTab) {
      columns = (columns / kTabStop + 1) * kTabStop;
    } else if (byte >= 32 && byte != kDelete) {
      ++columns;
    }
    ++at;
  }
  return columns;
}

size_t ScreenRows(std::string_view line, int width) {
  const size_t columns = ScreenColumns(line);
  if (width < 1 || columns == 0) return 1;
  const auto w = static_cast<size_t>(width);
  return (columns + w - 1) / w;
}

}  // namespace nelk
