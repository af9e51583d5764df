// The places in a text where a word's rarest bytes stand, each in either case.
#include "door/rare_byte_scan.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nelk {
namespace {

bool IsOneOf(char c, const ByteAt& byte) {
  const auto u = static_cast<unsigned char>(c);
  return u == byte.first || u == byte.second;
}

#if defined(__x86_64__)

// How the bytes of a vector are compared with a byte of the word. Two
// values that differ in one bit (a letter a to z and its capital, n-tilde)
// or not at all are one value once that bit is set in the text's bytes as
// well: an OR and a compare. Other pairs take a compare for each value.
bool TakesTwoCompares(const ByteAt& byte) {
  const unsigned differ = byte.first ^ byte.second;
  return (differ & (differ - 1)) != 0;
}

// The two constants a byte of the word is compared by, as the kernels take them.
struct ByteConstants {
  char first;
  char second;
};

ByteConstants ConstantsOf(const ByteAt& byte, bool twoCompares) {
  if (twoCompares) return {static_cast<char>(byte.first), static_cast<char>(byte.second)};
  const auto bit = static_cast<unsigned char>(byte.first ^ byte.second);
  return {static_cast<char>(bit), static_cast<char>(byte.first | bit)};
}

// The places of `at` onwards, 16 at a time, where every byte stands: 0xFF
// for each. kCount bytes, each compared as kTwoCompares says.
template <size_t kCount, bool kTwoCompares>
inline __m128i HitsSse2(const char* at, const size_t* offsets, const __m128i* first,
                        const __m128i* second) {
  __m128i hits = _mm_set1_epi8(-1);
  for (size_t k = 0; k < kCount; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offsets[k]));
    const __m128i hit = kTwoCompares
                            ? _mm_or_si128(_mm_cmpeq_epi8(v, first[k]), _mm_cmpeq_epi8(v, second[k]))
                            : _mm_cmpeq_epi8(_mm_or_si128(v, first[k]), second[k]);
    hits = _mm_and_si128(hits, hit);
  }
  return hits;
}

// SSE2 is part of every x86-64 processor.
template <size_t kCount, bool kTwoCompares>
const char* NextPlaceSse2(const RareBytes& rare, const char* from, const char* last) {
  constexpr size_t kWidth = 16;
  size_t offsets[kCount];
  __m128i first[kCount];
  __m128i second[kCount];
  for (size_t k = 0; k < kCount; ++k) {
    offsets[k] = rare.bytes[k].offset;
    const ByteConstants constants = ConstantsOf(rare.bytes[k], kTwoCompares);
    first[k] = _mm_set1_epi8(constants.first);
    second[k] = _mm_set1_epi8(constants.second);
  }
  size_t left = static_cast<size_t>(last - from) + 1;  // places still to look at
  const char* at = from;
  for (; left >= kWidth; at += kWidth, left -= kWidth) {
    const __m128i hits = HitsSse2<kCount, kTwoCompares>(at, offsets, first, second);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return at + __builtin_ctz(mask);
  }
  return left == 0 ? nullptr : NextRareBytesPlaceScalar(rare, at, last);
}

// The same 32 places at a time.
template <size_t kCount, bool kTwoCompares>
__attribute__((target("avx2"))) inline __m256i HitsAvx2(const char* at, const size_t* offsets,
                                                         const __m256i* first,
                                                         const __m256i* second) {
  __m256i hits = _mm256_set1_epi8(-1);
  for (size_t k = 0; k < kCount; ++k) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offsets[k]));
    const __m256i hit =
        kTwoCompares ? _mm256_or_si256(_mm256_cmpeq_epi8(v, first[k]), _mm256_cmpeq_epi8(v, second[k]))
                     : _mm256_cmpeq_epi8(_mm256_or_si256(v, first[k]), second[k]);
    hits = _mm256_and_si256(hits, hit);
  }
  return hits;
}

// Two vectors of 32 places a step, tested for a hit together; the places
// that fill no whole vector go to the SSE2 code.
template <size_t kCount, bool kTwoCompares>
__attribute__((target("avx2"))) const char* NextPlaceAvx2(const RareBytes& rare, const char* from,
                                                           const char* last) {
  constexpr size_t kWidth = 32;
  size_t offsets[kCount];
  __m256i first[kCount];
  __m256i second[kCount];
  for (size_t k = 0; k < kCount; ++k) {
    offsets[k] = rare.bytes[k].offset;
    const ByteConstants constants = ConstantsOf(rare.bytes[k], kTwoCompares);
    first[k] = _mm256_set1_epi8(constants.first);
    second[k] = _mm256_set1_epi8(constants.second);
  }
  size_t left = static_cast<size_t>(last - from) + 1;
  const char* at = from;
  for (; left >= 2 * kWidth; at += 2 * kWidth, left -= 2 * kWidth) {
    const __m256i low = HitsAvx2<kCount, kTwoCompares>(at, offsets, first, second);
    const __m256i high = HitsAvx2<kCount, kTwoCompares>(at + kWidth, offsets, first, second);
    const __m256i either = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(either, either) != 0) continue;
    const auto lowMask = static_cast<unsigned>(_mm256_movemask_epi8(low));
    if (lowMask != 0) return at + __builtin_ctz(lowMask);
    return at + kWidth + __builtin_ctz(static_cast<unsigned>(_mm256_movemask_epi8(high)));
  }
  if (left >= kWidth) {
    const __m256i hits = HitsAvx2<kCount, kTwoCompares>(at, offsets, first, second);
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    if (mask != 0) return at + __builtin_ctz(mask);
    at += kWidth;
    left -= kWidth;
  }
  return left == 0 ? nullptr : NextPlaceSse2<kCount, kTwoCompares>(rare, at, last);
}

using PlaceSearch = const char* (*)(const RareBytes&, const char*, const char*);

// The AVX2 kernels by [three bytes][two compares].
constexpr PlaceSearch kAvx2Kernels[2][2] = {
    {NextPlaceAvx2<2, false>, NextPlaceAvx2<2, true>},
    {NextPlaceAvx2<3, false>, NextPlaceAvx2<3, true>},
};

// The SSE2 kernels by [three bytes][two compares].
constexpr PlaceSearch kSse2Kernels[2][2] = {
    {NextPlaceSse2<2, false>, NextPlaceSse2<2, true>},
    {NextPlaceSse2<3, false>, NextPlaceSse2<3, true>},
};

bool NeedsTwoCompares(const RareBytes& rare) {
  bool twoCompares = false;
  for (size_t k = 0; k < rare.count; ++k) twoCompares = twoCompares || TakesTwoCompares(rare.bytes[k]);
  return twoCompares;
}

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

#endif

}  // namespace

const char* NextRareBytesPlaceScalar(const RareBytes& rare, const char* from, const char* last) {
  for (const char* at = from; at <= last; ++at) {
    bool all = true;
    for (size_t k = 0; k < rare.count && all; ++k) all = IsOneOf(at[rare.bytes[k].offset], rare.bytes[k]);
    if (all) return at;
  }
  return nullptr;
}

const char* NextRareBytesPlace(const RareBytes& rare, const char* from, const char* last) {
  if (from > last) return nullptr;
#if defined(__x86_64__)
  static const bool avx2 = HasAvx2();  // looked at once, on first use
  const auto& kernels = avx2 ? kAvx2Kernels : kSse2Kernels;
  return kernels[rare.count == 3][NeedsTwoCompares(rare)](rare, from, last);
#else
  return NextRareBytesPlaceScalar(rare, from, last);
#endif
}

#if defined(__x86_64__)
const char* NextRareBytesPlaceSse2(const RareBytes& rare, const char* from, const char* last) {
  if (from > last) return nullptr;
  return kSse2Kernels[rare.count == 3][NeedsTwoCompares(rare)](rare, from, last);
}
#endif

}  // namespace nelk
