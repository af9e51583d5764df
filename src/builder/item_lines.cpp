// The two lines of an item file the index takes: keywords and title, by item mode.
#include "builder/item_lines.h"

#include <utility>

#include "shared/bytes.h"
#include "shared/utf8_text.h"

namespace nelk {
namespace {

constexpr char kEndOfFile = 26;
// What is kept of the keyword and the title line: far more than the 60 and
// 70 bytes the index stores, and a line of many megabytes is not held.
constexpr size_t kKeptLineBytes = 64 * 1024;
constexpr auto kNone = std::string_view::npos;

// A line of the block in the file's text, as the line reader gives it (a
// UTF-8 item's in CP437), without blanks (code 32) at either end, as Trim
// takes them.
std::string TextLine(std::string_view line, FileCharset& charset, bool atFileStart) {
  std::string text(line);
  text.resize(charset.ToText(text.data(), text.size(), atFileStart));
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// The file's first two lines: if any bytes decide its charset, theirs do.
ItemLines InPlaces(std::string_view first, std::string_view second, ItemMode mode) {
  FileCharset charset;  // a braced list is made in its order: the first line first
  ItemLines item{TextLine(first, charset, true), TextLine(second, charset, false)};
  if (mode == ItemMode::kSda) std::swap(item.keywords, item.title);
  return item;
}

}  // namespace

std::string_view ItemExtension(ItemMode mode) { return mode == ItemMode::kSda ? "SDA" : "TXT"; }

ItemLines ReadItemLines(LineReader& lines, ItemMode mode) {
  std::string first;
  std::string second;
  if (lines.ReadLineKept(first, kKeptLineBytes)) lines.ReadLineKept(second, kKeptLineBytes);
  ItemLines item{Trim(first), Trim(second)};
  if (mode == ItemMode::kSda) std::swap(item.keywords, item.title);
  return item;
}

// The line rules over one block: a byte 26 ends the data, each line ends at
// a CR or an LF, and the other byte of a CR LF or LF CR pair right after it
// belongs to that end. Wherever the reader would need the next block to go on
// (to see whether the first line's end is a pair, or where a line ends) the
// block does not decide, nor where NULs are among the bytes the two lines
// take (the reader drops them, also between the two bytes of a pair). Only
// the bytes up to the second line's end are looked through for a byte 26.
std::optional<ItemLines> ItemLinesOfFirstBlock(std::string_view block, ItemMode mode) {
  const size_t firstEnd = FindLineEnd(block);
  const size_t secondEnd = firstEnd == kNone ? kNone : FindLineEnd(block, firstEnd + 2);
  const size_t endOfFile = block.substr(0, secondEnd).find(kEndOfFile);
  const bool dataEnds = endOfFile != kNone || block.empty();
  const std::string_view data = block.substr(0, endOfFile);
  if (data.substr(0, secondEnd == kNone ? kNone : secondEnd + 1).find('\0') != kNone) {
    return std::nullopt;
  }
  if (firstEnd == kNone || firstEnd >= data.size()) {
    if (!dataEnds) return std::nullopt;
    return InPlaces(data, {}, mode);
  }
  // The byte after the first end tells whether the end is a pair.
  size_t secondStart = firstEnd + 1;
  if (secondStart == data.size() && !dataEnds) return std::nullopt;
  const char pair = data[firstEnd] == '\r' ? '\n' : '\r';
  if (secondStart < data.size() && data[secondStart] == pair) ++secondStart;
  const std::string_view rest = data.substr(secondStart);
  const size_t restEnd = FindLineEnd(rest);
  if (restEnd == kNone && !dataEnds) return std::nullopt;
  return InPlaces(data.substr(0, firstEnd), rest.substr(0, restEnd), mode);
}

}  // namespace nelk
