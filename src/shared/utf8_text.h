// UTF-8 text files as CP437: which files are UTF-8, their characters turned into code-page bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace nelk {

/// The offset of the first byte above 127 in the size bytes at text, or size
/// when there is none. Sixty-four bytes are looked at at once, so that a long
/// run of ASCII costs little.
size_t FindHighByte(const char* text, size_t size);

/// Whether text[at] begins a valid UTF-8 sequence that ends within text: a
/// lead byte and its continuation bytes, in the shortest form, no surrogate,
/// nothing above U+10FFFF. A sequence the text's end cuts is not valid.
bool BeginsUtf8Character(std::string_view text, size_t at);

/// The UTF-8 of the size bytes at from turned into CP437, written to `to`,
/// which may be from itself or lie before it: a character CP437 has becomes
/// its byte (never one below 32 or 127: the glyphs there are control bytes to
/// the door, so a smiley, say, is one CP437 lacks); the typographic ones get
/// a near form (curly and low quotes and primes straight, hyphens, dashes and
/// the minus "-", the ellipsis "...", the bullet the bullet operator, the
/// no-break and the other typographic spaces a blank, as the door never sends
/// byte 255); any other becomes "?", and so does every byte that is no part of
/// a valid sequence (one cut at the end included). Bytes 0 to 127 stay. Never
/// more bytes than are read: returns the bytes written.
size_t Utf8ToCp437(const char* from, size_t size, char* to);

/// What a text file's bytes are, as far as it has been read.
enum class TextCharset : unsigned char {
  kUndecided,  // no byte above 127 yet: ASCII so far, which reads alike either way
  kCp437,      // the first byte above 127 begins no valid UTF-8 sequence
  kUtf8,       // it begins one (a byte-order mark at the start is one)
};

/// A text file's charset, decided at its first byte above 127 and kept for
/// the whole file, and its text as the door and the index hold it: CP437.
class FileCharset {
 public:
  TextCharset charset() const { return charset_; }

  /// Turns size bytes of the file at text into its text in place (the bytes
  /// in the file's order, NULs left out) and returns the text's size: the
  /// bytes of a CP437 file as they are, of a UTF-8 file as Utf8ToCp437 makes
  /// them. While undecided, the first byte above 127 among them decides, so
  /// they must not end inside a character that the file goes on with (see
  /// CutCharacter). With atFileStart (they are the file's first) a byte-order
  /// mark at their start is dropped.
  size_t ToText(char* text, size_t size, bool atFileStart);

  /// How many bytes at the end of text (0 to 3) begin a character that the
  /// file's next bytes may complete: what has to wait for them before ToText
  /// can decide and turn it. Always 0 in a CP437 file.
  size_t CutCharacter(std::string_view text) const;

 private:
  TextCharset charset_ = TextCharset::kUndecided;
};

}  // namespace nelk
