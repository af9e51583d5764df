// Byte-string helpers: blanks, capitals and numbers as the system reads and writes them.
#include "shared/bytes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace nelk {
namespace {

// The code page's letters with two cases: small, capital.
constexpr std::array<std::pair<unsigned char, unsigned char>, 8> kCodePageCases = {{
    {0x84, 0x8E},  // a-umlaut
    {0x94, 0x99},  // o-umlaut
    {0x81, 0x9A},  // u-umlaut
    {0x82, 0x90},  // e-acute
    {0x86, 0x8F},  // a-ring
    {0x91, 0x92},  // ae
    {0x87, 0x80},  // c-cedilla
    {0xA4, 0xA5},  // n-tilde
}};

// Bytes 128 to 255 as FoldCase makes them (first) and as SmallOf does.
constexpr std::array<std::array<unsigned char, 128>, 2> kUpperHalfCases = [] {
  std::array<std::array<unsigned char, 128>, 2> table{};
  for (size_t i = 0; i < 128; ++i) {
    table[0][i] = table[1][i] = static_cast<unsigned char>(0x80 + i);
  }
  for (const auto& [small, capital] : kCodePageCases) {
    table[0][small - 0x80] = capital;
    table[1][capital - 0x80] = small;
  }
  return table;
}();

void FoldUpperHalf(char* text, size_t size) {
  for (char* c = text; c < text + size; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte >= 0x80) *c = static_cast<char>(kUpperHalfCases[0][byte - 0x80]);
  }
}

}  // namespace

std::string TrimLeft(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  // For an empty or all-blank text, find_first_not_of gives npos, and substr would throw
  // std::out_of_range for that start.
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

void UpperCase(std::string& text) { UpperCase(text.data(), text.size()); }

void UpperCase(char* text, size_t size) {
  // Every byte is stored, so the compiler can turn the loop into vector code.
  for (char* c = text; c < text + size; ++c) {
    *c = static_cast<char>(*c - ((*c >= 'a' && *c <= 'z') ? 32 : 0));
  }
}

std::string ToUpper(std::string_view text) {
  std::string copy(text);
  UpperCase(copy);
  return copy;
}

void FoldCase(std::string& text) { FoldCase(text.data(), text.size()); }

void FoldCase(char* text, size_t size) {
  UpperCase(text, size);
  // The code page's letters lie above 127: a stretch of plain ASCII, as most
  // text is, is looked at in vector code and passed over whole.
  constexpr size_t kStretch = 32;
  size_t at = 0;
  for (; at + kStretch <= size; at += kStretch) {
    unsigned char high = 0;
    for (size_t k = 0; k < kStretch; ++k) high |= static_cast<unsigned char>(text[at + k]);
    if ((high & 0x80) != 0) FoldUpperHalf(text + at, kStretch);
  }
  FoldUpperHalf(text + at, size - at);
}

std::string FoldedCase(std::string_view text) {
  std::string copy(text);
  FoldCase(copy);
  return copy;
}

char CapitalOf(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return static_cast<char>(kUpperHalfCases[0][byte - 0x80]);
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

char SmallOf(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return static_cast<char>(kUpperHalfCases[1][byte - 0x80]);
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool IsControlByte(unsigned char byte) {
  return byte < 32 || byte == 127 || (byte >= 128 && byte < 160);
}

// Marks off the number by hand before converting it, so "12abc" reads as 12 and "1E5" as 1: an
// exponent is not part of the span.
double ReadNumber(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  const size_t start = i;
  if (text[i] == '-' || text[i] == '+') ++i;
  const auto digits = [&] {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  };
  digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits();
  }
  std::string_view number = text.substr(start, i - start);
  // from_chars takes a leading minus but rejects a plus.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  // When nothing converts, as for a lone sign or point, value keeps its 0.
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}

// nearbyint follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

FieldSpan SplitField(std::string_view text, std::string_view delimiter, int n) {
  if (delimiter.empty()) return {0, -1};
  if (text.empty()) return {1, 0};
  // 257 counts as field 1. 0 and 256 both become 0, which no field has, so they end up past the
  // last field.
  const int wanted = n & 0xFF;
  const auto size = static_cast<int>(text.size());
  int field = 1;
  int start = 0;  // 0-based start of the current field
  for (int i = 0; i < size; ++i) {
    if (text[static_cast<size_t>(i)] != delimiter[0]) continue;
    if (field == wanted) return {start + 1, i - start};
    ++field;
    start = i + 1;
  }
  // The last field has no delimiter after it. In "a;b" split at ";", field 2 has start 2 and size
  // 3 here, giving {3, 1}; field 3 falls through to {4, 0}.
  if (field == wanted) return {start + 1, size - start};
  return {size + 1, 0};
}

std::string FormatNumber(long long value) {
  // Negate in unsigned arithmetic: the smallest value has no positive twin.
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // Zero and positive values get a blank where the minus would stand, so 0 becomes " 0".
  return (value < 0 ? "-" : " ") + std::to_string(magnitude);
}

}  // namespace nelk
