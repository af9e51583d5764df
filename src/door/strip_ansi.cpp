// ANSI colour sequences taken out of screen texts for callers in ASCII mode.
#include "door/strip_ansi.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nelk {

void StripAnsi(std::string& text) {
  // One pass: each removal leaves no ESC before the point it reached, so the
  // next ESC is searched from there on (linear even for a long line of codes).
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t esc = text.find('\x1b', from);
    const size_t m = esc == std::string::npos ? esc : text.find('m', esc);
    if (m == std::string::npos) {
      if (from == 0) return;  // nothing removed: the text stays as it is
      out.append(text, from, std::string::npos);
      break;
    }
    out.append(text, from, esc - from);
    from = m + 1;
  }
  text = std::move(out);
}

namespace {

constexpr char kEsc = '\x1b';

// Copies the bytes from `from` up to the next ESC (or end) to `to`; gives
// where the ESC stands. Colour codes come every few dozen bytes in an area
// file, so the bytes are looked at and copied 16 at a time, without a call
// per stretch. `to` may be written up to 16 bytes beyond what it keeps, but
// never beyond from's distance to end, as the output is never ahead of the
// input.
const char* CopyUpToEsc(const char* from, const char* end, char*& to) {
#if defined(__SSE2__)
  const __m128i esc = _mm_set1_epi8(kEsc);
  while (end - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
    const auto escs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, esc)));
    if (escs != 0) {
      const auto kept = static_cast<size_t>(__builtin_ctz(escs));
      to += kept;
      return from + kept;
    }
    from += 16;
    to += 16;
  }
#endif
  while (from != end && *from != kEsc) *to++ = *from++;
  return from;
}

}  // namespace

std::string StripAnsiByLine(std::string_view lines) {
  if (lines.empty()) return {};
  // The kept bytes go into a buffer of the text's size; each ESC is followed
  // through once, byte by byte, as colour sequences are short.
  std::string out(lines.size(), '\0');
  char* to = out.data();
  const char* from = lines.data();
  const char* const end = from + lines.size();
  for (;;) {
    const char* const esc = CopyUpToEsc(from, end, to);
    if (esc == end) break;
    const char* stop = esc + 1;
    while (stop != end && *stop != 'm' && *stop != '\n') ++stop;
    if (stop != end && *stop == 'm') {
      from = stop + 1;
    } else {
      // An ESC with no "m" after it in its line: the rest of that line stays.
      std::memcpy(to, esc, static_cast<size_t>(stop - esc));
      to += stop - esc;
      from = stop;
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

}  // namespace nelk
