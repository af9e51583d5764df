// The vector search for the places where two bytes of a word stand.
#include "door/pair_prefilter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace nelk {
namespace {

// Texts of a few bytes, so that places are common, of every length around
// the vector widths (16 and 32 places a step), searched from every start:
// the vector code must give the first place the one-at-a-time loop gives,
// and read nothing past the last place plus the larger offset (the text
// ends there, for AddressSanitizer to see).
TEST(PairPrefilterTest, GivesTheFirstPlaceTheScalarLoopGives) {
  const std::string alphabet("aAbB\x84\x8e\0z", 8);
  std::mt19937 random(20261221);
  for (int round = 0; round < 3000; ++round) {
    const auto value = [&] { return static_cast<unsigned char>(alphabet[random() % alphabet.size()]); };
    const BytePair pair{{random() % 40, value(), value()}, {random() % 40, value(), value()}};
    const size_t reach = std::max(pair.a.offset, pair.b.offset);
    const size_t places = 1 + random() % 100;
    std::vector<char> text(places + reach, ' ');  // its own allocation, ending where the text does
    // Rare hits in some rounds: most bytes blank, so that whole steps pass.
    const size_t density = round % 3 == 0 ? 50 : 2;
    for (char& c : text) c = random() % density == 0 ? static_cast<char>(value()) : ' ';
    const char* const last = text.data() + places - 1;
    for (const char* from = text.data(); from <= last; from += 1 + random() % 8) {
      ASSERT_EQ(NextPairPlace(pair, from, last), NextPairPlaceScalar(pair, from, last))
          << "round " << round << ", from " << (from - text.data()) << ", places " << places;
    }
  }
}

TEST(PairPrefilterTest, NoPlacesWhenTheRangeIsEmpty) {
  const std::string text = "aaaa";
  const BytePair pair{{0, 'a', 'a'}, {1, 'a', 'a'}};
  EXPECT_EQ(NextPairPlace(pair, text.data() + 2, text.data() + 1), nullptr);
  EXPECT_EQ(NextPairPlace(pair, text.data() + 2, text.data() + 2), text.data() + 2);
}

}  // namespace
}  // namespace nelk
