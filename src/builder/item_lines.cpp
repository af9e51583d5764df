// The two lines of an item file the index takes: keywords and title, by item mode.
#include "builder/item_lines.h"

#include <utility>

#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr char kEndOfFile = 26;
constexpr auto kNone = std::string_view::npos;

// The text without blanks (code 32) at either end, as Trim takes it.
std::string_view WithoutBlanks(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == kNone) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// An LF right before the CR keeps the CR inside the line, which goes on.
bool EndsInLineFeed(std::string_view line) { return !line.empty() && line.back() == '\n'; }

ItemLines InPlaces(std::string_view first, std::string_view second, ItemMode mode) {
  ItemLines item{std::string(WithoutBlanks(first)), std::string(WithoutBlanks(second))};
  if (mode == ItemMode::kSda) std::swap(item.keywords, item.title);
  return item;
}

}  // namespace

std::string_view ItemExtension(ItemMode mode) { return mode == ItemMode::kSda ? "SDA" : "TXT"; }

ItemLines ReadItemLines(LineReader& lines, ItemMode mode) {
  std::string first;
  std::string second;
  if (lines.ReadLine(first)) lines.ReadLine(second);
  ItemLines item{Trim(first), Trim(second)};
  if (mode == ItemMode::kSda) std::swap(item.keywords, item.title);
  return item;
}

// The line rules over one block: a byte 26 ends the data, each line ends at
// a CR, and one LF after that CR is passed. Wherever the reader would need
// the next block to go on (to see whether an LF follows a CR, or where a line
// ends) the block does not decide. Only the bytes up to the second CR are
// looked through for a byte 26: past that CR the reader stops at the first
// byte that is not a NUL, a byte 26 as well as any other.
std::optional<ItemLines> ItemLinesOfFirstBlock(std::string_view block, ItemMode mode) {
  const size_t firstCr = block.find('\r');
  const size_t secondCr = firstCr == kNone ? kNone : block.find('\r', firstCr + 1);
  const size_t endOfFile = block.substr(0, secondCr).find(kEndOfFile);
  const bool dataEnds = endOfFile != kNone || block.empty();
  const std::string_view data = block.substr(0, endOfFile);
  const size_t firstEnd = data.find('\r');
  if (firstEnd == kNone) {
    if (!dataEnds || data.find('\0') != kNone) return std::nullopt;
    return InPlaces(data, {}, mode);
  }
  const size_t secondEnd = data.find('\r', firstEnd + 1);
  if (data.substr(0, secondEnd).find('\0') != kNone) return std::nullopt;
  const std::string_view first = data.substr(0, firstEnd);
  if (EndsInLineFeed(first)) return std::nullopt;
  size_t secondStart = firstEnd + 1;
  if (secondStart < data.size() && data[secondStart] == '\n') ++secondStart;
  if (secondEnd == kNone) {
    if (!dataEnds) return std::nullopt;
    return InPlaces(first, data.substr(secondStart), mode);
  }
  const std::string_view second = data.substr(secondStart, secondEnd - secondStart);
  if (EndsInLineFeed(second)) return std::nullopt;
  // After the second CR the reader passes NULs looking for an LF.
  size_t after = secondEnd + 1;
  while (after < data.size() && data[after] == '\0') ++after;
  if (after == data.size() && !dataEnds) return std::nullopt;
  return InPlaces(first, second, mode);
}

}  // namespace nelk
