// The vector search for the places where a word's rarest bytes stand.
#include "door/rare_byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace nelk {
namespace {

// Texts of a few bytes, so that places are common, of every length around
// the vector widths (16, 32 and 64 places a step), searched from many
// starts by the widest code and by the SSE2 code alone, for two and three bytes whose values differ in one bit, in more,
// or not at all: the vector code must give the first place the
// one-at-a-time loop gives, and read nothing past the last place plus the
// largest offset (the text's own allocation ends there, for AddressSanitizer).
TEST(RareByteScanTest, GivesTheFirstPlaceTheScalarLoopGives) {
  const std::string alphabet("aAbB\x84\x8e\0z", 8);
  std::mt19937 random(20261221);
  const auto value = [&] { return static_cast<unsigned char>(alphabet[random() % alphabet.size()]); };
  for (int round = 0; round < 4000; ++round) {
    RareBytes rare;
    rare.count = 2 + random() % 2;
    size_t reach = 0;
    for (size_t k = 0; k < rare.count; ++k) {
      rare.bytes[k] = {random() % 40, value(), value()};
      if (round % 2 == 0) rare.bytes[k].second = rare.bytes[k].first ^ 0x20;  // a letter's cases
      reach = std::max(reach, rare.bytes[k].offset);
    }
    const size_t places = 1 + random() % 150;
    std::vector<char> text(places + reach);
    // Rare hits in some rounds: most bytes blank, so that whole steps pass.
    const size_t density = round % 3 == 0 ? 50 : 2;
    for (char& c : text) c = random() % density == 0 ? static_cast<char>(value()) : ' ';
    const char* const last = text.data() + places - 1;
    for (const char* from = text.data(); from <= last; from += 1 + random() % 8) {
      const char* const expected = NextRareBytesPlaceScalar(rare, from, last);
      ASSERT_EQ(NextRareBytesPlace(rare, from, last), expected)
          << "round " << round << ", from " << (from - text.data()) << ", places " << places;
#if defined(__x86_64__)
      ASSERT_EQ(NextRareBytesPlaceSse2(rare, from, last), expected) << "SSE2, round " << round;
#endif
    }
  }
}

TEST(RareByteScanTest, NoPlacesWhenTheRangeIsEmpty) {
  const std::string text = "aaaa";
  const RareBytes rare{{{0, 'a', 'a'}, {1, 'a', 'a'}}, 2};
  EXPECT_EQ(NextRareBytesPlace(rare, text.data() + 2, text.data() + 1), nullptr);
  EXPECT_EQ(NextRareBytesPlace(rare, text.data() + 2, text.data() + 2), text.data() + 2);
}

}  // namespace
}  // namespace nelk
