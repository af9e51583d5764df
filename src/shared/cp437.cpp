// The PC code page on a UTF-8 terminal: the caller's bytes shown as Unicode, keys back to bytes.
#include "shared/cp437.h"

#include <array>
#include <cstdint>

namespace nelk {
namespace {

// The characters of bytes 128 to 255.
constexpr std::array<char32_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

// A typed character as a code-page byte: the no-break space too, "?" for one
// the code page lacks.
char ByteOf(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (const unsigned char byte = Cp437ByteOf(c)) return static_cast<char>(byte);
  return c == kUpperHalf[0x7F] ? '\xFF' : '?';
}

// The highest character the code page has (the black square of byte 254).
constexpr char32_t kLastCharacter = 0x25A0;

// The byte of every character up to kLastCharacter, 0 where the code page
// lacks it; byte 255 left out.
using ByteOfCharacter = std::array<unsigned char, kLastCharacter + 1>;

ByteOfCharacter MakeByteOfCharacter() {
  ByteOfCharacter table{};
  for (size_t i = 0; i < kUpperHalf.size() - 1; ++i) {
    table[kUpperHalf[i]] = static_cast<unsigned char>(0x80 + i);
  }
  return table;
}

// The length a UTF-8 sequence announces by its first byte; 0 for no lead byte.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

char32_t Cp437Character(unsigned char byte) {
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

unsigned char Cp437ByteOf(char32_t character) {
  static const ByteOfCharacter byteOf = MakeByteOfCharacter();
  return character >= 0x80 && character <= kLastCharacter ? byteOf[character] : 0;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      AppendUtf8(out, kUpperHalf[byte - 0x80]);
    }
  }
  return out;
}

std::string Utf8KeyDecoder::Decode(std::string_view utf8) {
  pending_.append(utf8);
  std::string out;
  size_t i = 0;
  while (i < pending_.size()) {
    const auto lead = static_cast<unsigned char>(pending_[i]);
    const size_t length = lead < 0x80 ? 1 : SequenceLength(lead);
    if (length <= 1) {
      out.push_back(pending_[i++]);  // ASCII, or a byte that is no UTF-8
      continue;
    }
    if (i + length > pending_.size()) break;  // the rest comes with the next read
    char32_t c = lead & (0xFF >> (length + 1));
    bool valid = true;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(pending_[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(pending_[i++]);
      continue;
    }
    out.push_back(ByteOf(c));
    i += length;
  }
  pending_.erase(0, i);
  return out;
}

}  // namespace nelk
