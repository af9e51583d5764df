// Byte-string helpers: blanks, capitals and numbers as the system reads and writes them.
#include "shared/bytes.h"

#include <charconv>
#include <cmath>

namespace nelk {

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
