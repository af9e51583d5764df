// The places in a text where two chosen bytes of a word stand, either of their cases.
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

/// Two bytes of a word, the ones a text holds least often: a place where
/// both stand is worth testing for the whole word, and few others are.
struct BytePair {
  ByteAt a;
  ByteAt b;
};

/// The first place p from `from` up to and including `last` where
/// p[pair.a.offset] is one of pair.a's values and p[pair.b.offset] one of
/// pair.b's; nullptr when there is none. It reads no byte beyond last plus
/// the larger offset. Vector code looks at 32 places at once (16 on a
/// processor without AVX2; one at a time where neither exists).
const char* NextPairPlace(const BytePair& pair, const char* from, const char* last);

/// The same, one place at a time: what the vector code must answer.
const char* NextPairPlaceScalar(const BytePair& pair, const char* from, const char* last);

}  // namespace nelk
