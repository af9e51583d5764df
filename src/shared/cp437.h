// The PC code page on a UTF-8 terminal: the caller's bytes shown as Unicode, keys back to bytes.
#pragma once

#include <string>
#include <string_view>

namespace nelk {

/// The bytes as UTF-8: 128 to 255 become the characters of the PC code page
/// (box drawing, shades, accents); 0 to 127 stay as they are, so control
/// bytes and ANSI sequences keep working.
std::string Cp437ToUtf8(std::string_view bytes);

/// The Unicode character of a code-page byte from 128 to 255.
char32_t Cp437Character(unsigned char byte);

/// The code-page byte of a Unicode character, or 0 when the code page lacks
/// it (or it is below 128, or the no-break space of byte 255, which the door
/// never sends).
unsigned char Cp437ByteOf(char32_t character);

/// Turns UTF-8 typed at a local terminal back into code-page bytes. Keeps a
/// sequence cut between two reads until its rest arrives; a character the code
/// page lacks becomes "?", and a byte that is no UTF-8 passes as it is.
class Utf8KeyDecoder {
 public:
  /// The code-page bytes of what has arrived so far.
  std::string Decode(std::string_view utf8);

 private:
  std::string pending_;
};

}  // namespace nelk
