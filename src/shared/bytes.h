// Byte-string helpers: blanks, capitals and numbers as the system reads and writes them.
#pragma once

#include <string>
#include <string_view>

namespace nelk {

/// The bytes that end lines sent to the caller: LF then CR.
inline constexpr std::string_view kLineEnd = "\n\r";
/// An empty line and a line end: LF LF CR.
inline constexpr std::string_view kSpacer = "\n\n\r";

/// Removes leading blanks (code 32 only; tabs stay).
std::string TrimLeft(std::string_view text);
/// Removes trailing blanks (code 32 only).
std::string TrimRight(std::string_view text);
/// Removes leading and trailing blanks.
std::string Trim(std::string_view text);

/// Turns a to z into A to Z in place; every other byte, 128 to 255 included, stays.
void UpperCase(std::string& text);
/// Returns a copy with a to z turned into capitals.
std::string ToUpper(std::string_view text);

/// Reads the decimal number at the start of the text: leading blanks skipped, an
/// optional sign, digits and a fraction. A text without a number reads as 0.
double ReadNumber(std::string_view text);

/// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

/// Writes a whole number with its sign position: " 12", "-12".
std::string FormatNumber(long long value);

}  // namespace nelk
