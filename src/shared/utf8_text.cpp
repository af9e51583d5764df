// UTF-8 text files as CP437: which files are UTF-8, their characters turned into code-page bytes.
#include "shared/utf8_text.h"

#include <cstring>

#include "shared/cp437.h"

namespace nelk {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What the bytes at a position of UTF-8 text are.
struct Sequence {
  enum Kind : unsigned char { kValid, kInvalid, kCut } kind = kInvalid;
  size_t length = 0;        // of a valid sequence
  char32_t character = 0;  // of a valid sequence
};

// The sequence at s, of which n bytes (at least one, the first above 127) are
// there. The range of the first continuation byte leaves out overlong forms,
// surrogates and what lies beyond U+10FFFF; the further ones are 80 to BF.
Sequence SequenceAt(const unsigned char* s, size_t n) {
  const unsigned char lead = s[0];
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  char32_t character = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if (k >= n) return {Sequence::kCut};
    const unsigned char next = s[k];
    if (next < low || next > high) return {};
    character = (character << 6) | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {Sequence::kValid, length, character};
}

// The near form of a typographic character CP437 lacks, or nothing.
std::string_view NearForm(char32_t c) {
  if (c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201B || c == 0x2032) return "'";
  if ((c >= 0x201C && c <= 0x201F) || c == 0x2033) return "\"";
  if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212) return "-";
  if (c == 0x2026) return "...";
  if (c == 0x2022) return "\xF9";  // the bullet as the bullet operator
  if (c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F) return " ";
  return {};
}

// Writes the CP437 form of a character above 127 to `to`; returns the bytes
// written, never more than the character's UTF-8 takes.
size_t WriteCp437Form(char32_t c, char* to) {
  if (const unsigned char byte = Cp437ByteOf(c)) {
    *to = static_cast<char>(byte);
    return 1;
  }
  const std::string_view near = NearForm(c);
  if (near.empty()) {
    *to = '?';
    return 1;
  }
  std::memcpy(to, near.data(), near.size());
  return near.size();
}

}  // namespace

size_t FindHighByte(const char* text, size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t at = 0;
  // The bytes of a run ORed without a branch: a loop the compiler makes
  // vector code of. The run with a high byte is then looked through.
  constexpr size_t kRun = 64;
  for (; at + kRun <= size; at += kRun) {
    unsigned char any = 0;
    for (size_t k = 0; k < kRun; ++k) any |= bytes[at + k];
    if (any >= 0x80) break;
  }
  for (; at < size; ++at) {
    if (bytes[at] >= 0x80) return at;
  }
  return size;
}

bool BeginsUtf8Character(std::string_view text, size_t at) {
  if (at >= text.size()) return false;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data() + at);
  return SequenceAt(s, text.size() - at).kind == Sequence::kValid;
}

size_t Utf8ToCp437(const char* from, size_t size, char* to) {
  size_t read = 0;
  size_t written = 0;
  while (read < size) {
    // Runs of ASCII are moved whole (in place they are where they stand).
    const size_t high = read + FindHighByte(from + read, size - read);
    if (to + written != from + read) std::memmove(to + written, from + read, high - read);
    written += high - read;
    read = high;
    if (read == size) break;
    const Sequence s =
        SequenceAt(reinterpret_cast<const unsigned char*>(from + read), size - read);
    if (s.kind == Sequence::kValid) {
      written += WriteCp437Form(s.character, to + written);
      read += s.length;
    } else {
      to[written++] = '?';
      ++read;
    }
  }
  return written;
}

size_t FileCharset::ToText(char* text, size_t size, bool atFileStart) {
  if (charset_ == TextCharset::kCp437) return size;
  size_t from = 0;
  if (charset_ == TextCharset::kUndecided) {
    from = FindHighByte(text, size);
    if (from == size) return size;
    charset_ = BeginsUtf8Character(std::string_view(text, size), from) ? TextCharset::kUtf8
                                                                         : TextCharset::kCp437;
    if (charset_ == TextCharset::kCp437) return size;
  }
  if (atFileStart && from == 0 && std::string_view(text, size).starts_with(kByteOrderMark)) {
    return Utf8ToCp437(text + kByteOrderMark.size(), size - kByteOrderMark.size(), text);
  }
  return from + Utf8ToCp437(text + from, size - from, text + from);
}

size_t FileCharset::CutCharacter(std::string_view text) const {
  if (charset_ == TextCharset::kCp437) return 0;
  // The last byte that is no continuation byte, among the last three.
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (byte < 0x80) return 0;
    if (byte >= 0xC0) {
      const auto* s = reinterpret_cast<const unsigned char*>(text.data() + text.size() - back);
      return SequenceAt(s, back).kind == Sequence::kCut ? back : 0;
    }
  }
  return 0;
}

}  // namespace nelk
