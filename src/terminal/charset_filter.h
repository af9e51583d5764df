// The caller's charset on the line: CP437 out as UTF-8, UTF-8 in as CP437, the ANSI clear.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nelk {

/// The character set the caller's terminal speaks.
enum class LineCharset : unsigned char {
  kCp437,  // the door's bytes as they are
  kUtf8,   // bytes 128 to 255 as the UTF-8 forms of their CP437 characters
};

/// How the door's bytes go out on the line.
struct LineOutputForm {
  LineCharset charset = LineCharset::kCp437;
  bool ansiClear = false;  // a form feed goes out as ESC [2J ESC [H (clear, cursor home)
};

/// Appends the door's bytes to out as the line carries them in the form:
/// with ansiClear each form feed becomes ESC [2J ESC [H; in UTF-8 each byte
/// from 128 to 254 becomes its character's UTF-8 form and byte 255, which the
/// door never sends, is dropped. Bytes 0 to 127 pass unchanged, so control
/// codes and ANSI sequences keep working. Runs of bytes that need no change
/// are copied whole.
void AppendForLine(std::string& out, std::string_view bytes, const LineOutputForm& form);

/// Turns the UTF-8 a caller types into CP437 bytes. A well-formed sequence of
/// a character CP437 has becomes that one byte; bytes 0 to 127 pass; a
/// malformed sequence, an overlong form, a surrogate and a character CP437
/// lacks (the no-break space of byte 255 among them) are dropped. A sequence
/// split between two calls is completed by the next.
class Utf8InputDecoder {
 public:
  /// The CP437 bytes of what has arrived so far.
  std::string Feed(std::string_view utf8);

 private:
  /// Takes one byte of a sequence; appends the finished character to out.
  void Step(unsigned char byte, std::string& out);

  char32_t character_ = 0;
  unsigned char needed_ = 0;          // continuation bytes still to come
  unsigned char low_ = 0x80;          // the range the next continuation byte must be in
  unsigned char high_ = 0xBF;
};

}  // namespace nelk
