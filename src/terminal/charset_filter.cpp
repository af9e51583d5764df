// The caller's charset on the line: CP437 out as UTF-8, UTF-8 in as CP437, the ANSI clear.
#include "terminal/charset_filter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "shared/cp437.h"

namespace nelk {
namespace {

constexpr char kFormFeed = '\f';
constexpr std::string_view kAnsiClear = "\x1b[2J\x1b[H";

// The UTF-8 forms of bytes 128 to 255, made once: two or three bytes each.
struct Utf8Form {
  std::array<char, 4> bytes{};  // the fourth is padding: four are copied at once
  unsigned char size = 0;
};

std::array<Utf8Form, 128> MakeUtf8Forms() {
  std::array<Utf8Form, 128> forms{};
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t c = Cp437Character(static_cast<unsigned char>(byte));
    Utf8Form& form = forms[byte - 0x80];
    if (c < 0x800) {
      form.bytes = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0,
                    0};
      form.size = 2;
    } else {
      form.bytes = {static_cast<char>(0xE0 | (c >> 12)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F)), 0};
      form.size = 3;
    }
  }
  return forms;
}

const std::array<Utf8Form, 128>& Utf8Forms() {
  static const std::array<Utf8Form, 128> forms = MakeUtf8Forms();
  return forms;
}

// The offset of the first byte from `from` on that the UTF-8 form changes:
// a byte above 127, a form feed with the ANSI clear; the size when none.
// Eight bytes are looked at at once, as runs of plain text are the rule.
size_t NextUtf8Change(std::string_view bytes, size_t from, bool ansiClear) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  constexpr uint64_t kFormFeeds = kOnes * static_cast<unsigned char>(kFormFeed);
  size_t at = from;
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    uint64_t found = word & kHighBits;
    if (ansiClear) {
      const uint64_t feeds = word ^ kFormFeeds;  // a zero byte where a form feed is
      found |= (feeds - kOnes) & ~feeds & kHighBits;
    }
    if (found != 0) break;
  }
  for (; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte >= 0x80 || (byte == kFormFeed && ansiClear)) return at;
  }
  return at;
}

// The next form feed at or after from, or the size.
size_t NextFormFeed(std::string_view bytes, size_t from) {
  const void* ff = std::memchr(bytes.data() + from, kFormFeed, bytes.size() - from);
  return ff != nullptr ? static_cast<size_t>(static_cast<const char*>(ff) - bytes.data())
                       : bytes.size();
}

// The form feeds of the bytes.
size_t FormFeeds(std::string_view bytes) {
  size_t feeds = 0;
  for (size_t at = NextFormFeed(bytes, 0); at < bytes.size(); at = NextFormFeed(bytes, at + 1)) {
    ++feeds;
  }
  return feeds;
}

// CP437 with the ANSI clear: the runs between form feeds appended as they
// are, each form feed as the clear; form feeds are rare, so one pass of
// memchr does it.
void AppendWithAnsiClear(std::string& out, std::string_view bytes) {
  for (size_t from = 0; from < bytes.size();) {
    const size_t feed = NextFormFeed(bytes, from);
    out.append(bytes.substr(from, feed - from));
    if (feed == bytes.size()) break;
    out.append(kAnsiClear);
    from = feed + 1;
  }
}

}  // namespace

void AppendForLine(std::string& out, std::string_view bytes, const LineOutputForm& form) {
  if (form.charset == LineCharset::kCp437) {
    if (form.ansiClear) {
      AppendWithAnsiClear(out, bytes);
    } else {
      out.append(bytes);
    }
    return;
  }
  // Written in place through a pointer: room for the longest form of every
  // byte (three for a character, the clear for a form feed), cut after.
  const std::array<Utf8Form, 128>& forms = Utf8Forms();
  const size_t start = out.size();
  const size_t feeds = form.ansiClear ? FormFeeds(bytes) : 0;
  // One byte more, as a character's form is copied four bytes at a time.
  out.resize(start + bytes.size() * 3 + feeds * (kAnsiClear.size() - 1) + 1);
  char* to = out.data() + start;
  for (size_t from = 0; from < bytes.size();) {
    size_t next = NextUtf8Change(bytes, from, form.ansiClear);
    std::memcpy(to, bytes.data() + from, next - from);
    to += next - from;
    if (next == bytes.size()) break;
    if (bytes[next] == kFormFeed) {
      std::memcpy(to, kAnsiClear.data(), kAnsiClear.size());
      to += kAnsiClear.size();
      ++next;
    }
    // Characters come in runs (box drawing, shades): taken here one by one.
    for (; next < bytes.size() && static_cast<unsigned char>(bytes[next]) >= 0x80; ++next) {
      const auto byte = static_cast<unsigned char>(bytes[next]);
      if (byte == 0xFF) continue;
      const Utf8Form& utf8 = forms[byte - 0x80];
      std::memcpy(to, utf8.bytes.data(), 4);
      to += utf8.size;
    }
    from = next;
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

std::string Utf8InputDecoder::Feed(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) Step(static_cast<unsigned char>(c), out);
  return out;
}

void Utf8InputDecoder::Step(unsigned char byte, std::string& out) {
  if (needed_ > 0) {
    if (byte >= low_ && byte <= high_) {
      character_ = (character_ << 6) | (byte & 0x3F);
      low_ = 0x80;
      high_ = 0xBF;
      if (--needed_ == 0) {
        const unsigned char cp437 = Cp437ByteOf(character_);
        if (cp437 != 0) out.push_back(static_cast<char>(cp437));
      }
      return;
    }
    needed_ = 0;  // a malformed sequence is dropped; this byte starts afresh
  }
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  // Lead bytes and the ranges of their first continuation byte, which leave
  // out overlong forms, surrogates and what lies beyond U+10FFFF.
  low_ = 0x80;
  high_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    character_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    character_ = byte & 0x0F;
    if (byte == 0xE0) low_ = 0xA0;
    if (byte == 0xED) high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    character_ = byte & 0x07;
    if (byte == 0xF0) low_ = 0x90;
    if (byte == 0xF4) high_ = 0x8F;
  }
  // Any other byte (a stray continuation byte, C0, C1, F5 to FF) is dropped.
}

}  // namespace nelk
