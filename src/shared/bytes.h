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
/// The same for size bytes at text.
void UpperCase(char* text, size_t size);
/// Returns a copy with a to z turned into capitals.
std::string ToUpper(std::string_view text);

/// The case folding of every comparison of letters: a to z, and the small
/// letters of the code page that have capitals (\x84 \x94 \x81 \x82 \x86
/// \x91 \x87 \xa4: a-, o- and u-umlaut, e-acute, a-ring, ae, c-cedilla,
/// n-tilde), become their capitals, in place; every other byte stays.
void FoldCase(std::string& text);
/// The same for size bytes at text.
void FoldCase(char* text, size_t size);
/// Returns a copy folded as FoldCase does.
std::string FoldedCase(std::string_view text);
/// One byte folded as FoldCase does.
char CapitalOf(char c);
/// The small letter of a capital that FoldCase makes; any other byte as it is.
char SmallOf(char c);

/// True for a control byte: below 32, DEL, or an 8-bit control from 128 to
/// 159, which a terminal reading bytes as they come acts on (155 as ESC [).
/// Such bytes from outside are never written raw to a log or a message.
bool IsControlByte(unsigned char byte);

/// Reads the decimal number at the start of the text: leading blanks skipped, an
/// optional sign, digits and a fraction. A text without a number reads as 0.
double ReadNumber(std::string_view text);

/// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

/// Where field n of a text lies: its 1-based start and its length.
struct FieldSpan {
  int start = 0;
  int length = 0;
};
/// Finds field n (fields numbered from 1, only the low 8 bits of n count) of
/// a text whose fields are separated by the first byte of delimiter. An empty
/// delimiter gives length -1 (start not set); an empty text gives start 1,
/// length 0; a field beyond the last gives start = length of the text + 1 and
/// length 0.
FieldSpan SplitField(std::string_view text, std::string_view delimiter, int n);

/// Writes a whole number with its sign position: " 12", "-12".
std::string FormatNumber(long long value);

}  // namespace nelk
