// The places in a text where two chosen bytes of a word stand, either of their cases.
#include "door/pair_prefilter.h"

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

// Vector code of one width: Vector holds Width places' bytes. Each step
// loads the bytes at both offsets for Width consecutive places, compares
// each with both values and keeps the places where both compares hold.
// The places that do not fill a whole step are looked at one by one.

// SSE2 is part of every x86-64 processor.
const char* NextPairPlaceSse2(const BytePair& pair, const char* from, const char* last) {
  constexpr size_t kWidth = 16;
  const __m128i a1 = _mm_set1_epi8(static_cast<char>(pair.a.first));
  const __m128i a2 = _mm_set1_epi8(static_cast<char>(pair.a.second));
  const __m128i b1 = _mm_set1_epi8(static_cast<char>(pair.b.first));
  const __m128i b2 = _mm_set1_epi8(static_cast<char>(pair.b.second));
  size_t left = static_cast<size_t>(last - from) + 1;  // places still to look at
  const char* at = from;
  for (; left >= kWidth; at += kWidth, left -= kWidth) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + pair.a.offset));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + pair.b.offset));
    const __m128i hitA = _mm_or_si128(_mm_cmpeq_epi8(va, a1), _mm_cmpeq_epi8(va, a2));
    const __m128i hitB = _mm_or_si128(_mm_cmpeq_epi8(vb, b1), _mm_cmpeq_epi8(vb, b2));
    const int mask = _mm_movemask_epi8(_mm_and_si128(hitA, hitB));
    if (mask != 0) return at + __builtin_ctz(static_cast<unsigned>(mask));
  }
  return left == 0 ? nullptr : NextPairPlaceScalar(pair, at, last);
}

__attribute__((target("avx2"))) const char* NextPairPlaceAvx2(const BytePair& pair,
                                                               const char* from,
                                                               const char* last) {
  constexpr size_t kWidth = 32;
  const __m256i a1 = _mm256_set1_epi8(static_cast<char>(pair.a.first));
  const __m256i a2 = _mm256_set1_epi8(static_cast<char>(pair.a.second));
  const __m256i b1 = _mm256_set1_epi8(static_cast<char>(pair.b.first));
  const __m256i b2 = _mm256_set1_epi8(static_cast<char>(pair.b.second));
  size_t left = static_cast<size_t>(last - from) + 1;
  const char* at = from;
  for (; left >= kWidth; at += kWidth, left -= kWidth) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + pair.a.offset));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + pair.b.offset));
    const __m256i hitA = _mm256_or_si256(_mm256_cmpeq_epi8(va, a1), _mm256_cmpeq_epi8(va, a2));
    const __m256i hitB = _mm256_or_si256(_mm256_cmpeq_epi8(vb, b1), _mm256_cmpeq_epi8(vb, b2));
    const int mask = _mm256_movemask_epi8(_mm256_and_si256(hitA, hitB));
    if (mask != 0) return at + __builtin_ctz(static_cast<unsigned>(mask));
  }
  return left == 0 ? nullptr : NextPairPlaceSse2(pair, at, last);
}

using PairSearch = const char* (*)(const BytePair&, const char*, const char*);

// The widest vector code this processor runs.
PairSearch WidestPairSearch() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? NextPairPlaceAvx2 : NextPairPlaceSse2;
}

#endif

}  // namespace

const char* NextPairPlaceScalar(const BytePair& pair, const char* from, const char* last) {
  for (const char* at = from; at <= last; ++at) {
    if (IsOneOf(at[pair.a.offset], pair.a) && IsOneOf(at[pair.b.offset], pair.b)) return at;
  }
  return nullptr;
}

const char* NextPairPlace(const BytePair& pair, const char* from, const char* last) {
  if (from > last) return nullptr;
#if defined(__x86_64__)
  static const PairSearch search = WidestPairSearch();  // chosen once, on first use
  return search(pair, from, last);
#else
  return NextPairPlaceScalar(pair, from, last);
#endif
}

}  // namespace nelk
