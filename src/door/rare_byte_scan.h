// The places in a text where a word's rarest bytes stand, each in either case.
#pragma once

#include <cstddef>

namespace nelk {

/// One byte of a word as a text may hold it: either of two values (the same
/// value twice for a byte without a second case), at an offset from the
/// word's start.
struct ByteAt {
  size_t offset = 0;
  unsigned char first = 0;
  unsigned char second = 0;
};

/// The bytes of a word a text is searched for, the ones ordinary text holds
/// least often: a place where all of them stand is worth testing for the
/// whole word, and few others are. Two bytes, or three when places holding
/// two would still be common.
struct RareBytes {
  static constexpr size_t kMost = 3;
  ByteAt bytes[kMost];
  size_t count = 2;  // 2 or 3
};

/// The first place p from `from` up to and including `last` where
/// p[b.offset] is one of b's values for each byte b of rare; nullptr when
/// there is none. It reads no byte beyond last plus the largest offset.
/// Vector code looks at 64 places a step (AVX2, when the processor has it),
/// else at 16 (SSE2); one at a time on processors other than x86-64.
const char* NextRareBytesPlace(const RareBytes& rare, const char* from, const char* last);

/// The same, one place at a time: what the vector code must answer.
const char* NextRareBytesPlaceScalar(const RareBytes& rare, const char* from, const char* last);

#if defined(__x86_64__)
/// The same by the SSE2 code alone, as on a processor without AVX2.
const char* NextRareBytesPlaceSse2(const RareBytes& rare, const char* from, const char* last);
#endif

}  // namespace nelk
