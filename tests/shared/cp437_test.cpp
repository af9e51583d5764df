// The code page on a UTF-8 terminal: bytes to characters and typed UTF-8 back to bytes.
#include "shared/cp437.h"

#include <gtest/gtest.h>

namespace nelk {
namespace {

TEST(Cp437ToUtf8, UpperHalfBecomesCharactersAndControlsStay) {
  EXPECT_EQ("\x1b[1m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\r\n", Cp437ToUtf8("\x1b[1m\xc9\xcd\xbb\r\n"));
  EXPECT_EQ("\xc3\xbc\xc3\x9f\xe2\x96\x91 \xc2\xa0", Cp437ToUtf8("\x81\xe1\xb0 \xff"));
  EXPECT_EQ("\x07\x0c", Cp437ToUtf8("\x07\x0c"));
}

TEST(Utf8KeyDecoder, TypedCharactersBecomeCodePageBytes) {
  Utf8KeyDecoder decoder;
  EXPECT_EQ("a\x81\x94", decoder.Decode("a\xc3\xbc\xc3\xb6"));
  // A character cut between two reads waits for its rest.
  EXPECT_EQ("", decoder.Decode("\xe2\x95"));
  EXPECT_EQ("\xc9x", decoder.Decode("\x94x"));
  // A character the code page lacks, and bytes that are no UTF-8.
  EXPECT_EQ("?", decoder.Decode("\xe2\x82\xac"));
  EXPECT_EQ("\xff\x80", decoder.Decode("\xff\x80"));
}

}  // namespace
}  // namespace nelk
