// ANSI colour sequences taken out of screen texts for callers in ASCII mode.
#include "door/strip_ansi.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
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
// where the ESC stands. They are looked at and copied 16 at a time, without
// a call per stretch. `to` may be written up to 16 bytes beyond what it
// keeps, but never beyond from's distance to end, as the output is never
// ahead of the input.
const char* CopyUpToEsc(const char* from, const char* end, char*& to) {
#if defined(__x86_64__)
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

// From a byte outside any sequence: copies the bytes up to the next ESC and
// follows that ESC through, dropping it up to its "m" or keeping it up to the
// line's end when no "m" comes first. Gives where it stopped, again outside
// any sequence (or end).
const char* StripNextSequence(const char* from, const char* end, char*& to) {
  const char* const esc = CopyUpToEsc(from, end, to);
  if (esc == end) return end;
  const char* stop = esc + 1;
  while (stop != end && *stop != 'm' && *stop != '\n') ++stop;
  if (stop != end && *stop == 'm') return stop + 1;
  // An ESC with no "m" after it in its line: the rest of that line stays.
  std::memcpy(to, esc, static_cast<size_t>(stop - esc));
  to += stop - esc;
  return stop;
}

#if defined(__x86_64__)

// For each pattern of 8 bits, the byte shuffle that moves the bytes whose
// bits are set to the front, in order.
constexpr std::array<uint64_t, 256> KeptBytesShuffles() {
  std::array<uint64_t, 256> shuffles{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    uint64_t shuffle = 0;
    unsigned placed = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((kept >> bit) & 1u) shuffle |= static_cast<uint64_t>(bit) << (8 * placed++);
    }
    shuffles[kept] = shuffle;
  }
  return shuffles;
}
constexpr std::array<uint64_t, 256> kKeptBytesShuffles = KeptBytesShuffles();

inline uint64_t Mask64(const __m128i* chunks, char byte) {
  const __m128i wanted = _mm_set1_epi8(byte);
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunks[k], wanted)));
    mask |= static_cast<uint64_t>(bits) << (16 * k);
  }
  return mask;
}

// The bytes a step looks at together.
constexpr size_t kWindow = 64;

// Copies the bytes of the kWindow at from whose bits are set in kept to
// `to`, in order; gives how many. Writes up to 8 bytes beyond them, which is
// never beyond the output's room for them, as the output is never ahead of
// the input.
__attribute__((target("ssse3,popcnt"))) size_t CopyKept(const char* from, uint64_t kept,
                                                          char* to) {
  char* const start = to;
  for (size_t at = 0; at < kWindow; at += 8) {
    const auto bits = static_cast<unsigned>((kept >> at) & 0xFF);
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + at));
    const __m128i shuffle = _mm_cvtsi64_si128(static_cast<long long>(kKeptBytesShuffles[bits]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(bytes, shuffle));
    to += __builtin_popcount(bits);
  }
  return static_cast<size_t>(to - start);
}

// StripAnsiByLine 64 bytes a step, from a byte outside any sequence: which
// bytes go is worked out for all 64 at once. An addition does it: a carry
// starts at each ESC (its bit in both terms) and runs on through every byte
// but "m" and LF (bits in the second term alone), where it stops, so the
// carries reaching a byte mark it as inside a sequence, its "m" included. The
// carry out of a step goes into the next: a sequence open at the end of a
// step is dropped so far, and where it began is kept, so that a sequence
// the line ends before its "m" (whose bytes stay), and one open at the end
// of the text, are done again by StripNextSequence from its ESC.
__attribute__((target("ssse3,popcnt"))) const char* StripWindows(const char* from,
                                                                   const char* end, char*& to) {
  uint64_t carry = 0;         // 1: a sequence is open where the step begins
  const char* openFrom = from;  // where the open sequence began, in the text
  char* openTo = to;            // and in the output
  while (static_cast<size_t>(end - from) >= kWindow) {
    __m128i chunks[4];
    for (int k = 0; k < 4; ++k) {
      chunks[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
    }
    const uint64_t escs = Mask64(chunks, kEsc);
    const uint64_t lineFeeds = Mask64(chunks, '\n');
    const uint64_t runs = ~(Mask64(chunks, 'm') | lineFeeds);  // ESC is neither
    uint64_t partial = 0;
    uint64_t sum = 0;
    const bool carried = __builtin_add_overflow(escs, runs, &partial) |
                         __builtin_add_overflow(partial, carry, &sum);
    const uint64_t inside = sum ^ escs ^ runs;  // the carry into each byte
    if ((inside & lineFeeds) != 0) {
      // A sequence its line ends before an "m": done again from its ESC.
      const char* const lineFeed = from + __builtin_ctzll(inside & lineFeeds);
      if (carry != 0) {
        from = openFrom;
        to = openTo;
      }
      while (from <= lineFeed) from = StripNextSequence(from, end, to);
      carry = 0;
      continue;
    }
    const uint64_t starts = escs & ~inside;
    const uint64_t kept = ~(starts | inside);
    // The last ESC that begins a sequence begins the one open at the end, if any.
    const auto last = static_cast<unsigned>(63 - __builtin_clzll(starts | 1));
    const bool opens = carried && starts != 0;
    openFrom = opens ? from + last : openFrom;
    openTo = opens ? to + __builtin_popcountll(kept & ((uint64_t{1} << last) - 1)) : openTo;
    to += CopyKept(from, kept, to);
    from += kWindow;
    carry = carried ? 1 : 0;
  }
  if (carry != 0) {
    from = openFrom;
    to = openTo;
  }
  return from;
}

bool HasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
}

#endif

}  // namespace

std::string StripAnsiByLine(std::string_view lines) {
  if (lines.empty()) return {};
  // The kept bytes go into a buffer of the text's size.
  std::string out(lines.size(), '\0');
  char* to = out.data();
  const char* from = lines.data();
  const char* const end = from + lines.size();
#if defined(__x86_64__)
  static const bool windows = HasSsse3();  // looked at once, on first use
  if (windows) from = StripWindows(from, end, to);
#endif
  while (from != end) from = StripNextSequence(from, end, to);
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

}  // namespace nelk
