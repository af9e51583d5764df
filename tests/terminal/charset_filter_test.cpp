// The line's charset: CP437 out as UTF-8, UTF-8 in as CP437, and the ANSI clear.
#include "terminal/charset_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "shared/cp437.h"

namespace nelk {
namespace {

using namespace std::string_literals;

// Checks both directions of a terminal line: CP437 output appended in the form the line asks for,
// and UTF-8 input decoded back to CP437. Output is compared with fixed cases, with the character
// table and with a simple byte-wise model on random text. Input is decoded whole and split in two
// at each place, since the decoder keeps an unfinished sequence between calls. The "<" put in
// front here shows that output is appended and leaves earlier content alone.
std::string ForLine(std::string_view bytes, LineOutputForm form) {
  std::string out = "<";
  AppendForLine(out, bytes, form);
  return out;
}

TEST(AppendForLine, ChangesOnlyWhatTheFormAsks) {
  const LineOutputForm cp437{};
  const LineOutputForm cp437Ansi{LineCharset::kCp437, true};
  const LineOutputForm utf8{LineCharset::kUtf8, false};
  const LineOutputForm utf8Ansi{LineCharset::kUtf8, true};
  // The two settings act independently: a form feed becomes erase and home only with the ANSI
  // clear, and high bytes change only for UTF-8. Byte FF passes on a CP437 line but is left out on
  // a UTF-8 one.
  const struct {
    std::string bytes;
    LineOutputForm form;
    std::string line;
  } kCases[] = {
      {"\f\xc9\xcd\x1b[1m\xff", cp437, "<\f\xc9\xcd\x1b[1m\xff"},
      {"a\fb\f", cp437Ansi, "<a\x1b[2J\x1b[Hb\x1b[2J\x1b[H"},
      {"\xc9\xcd\xbb", cp437Ansi, "<\xc9\xcd\xbb"},
      // CP437 0xC9 is U+2554, 0x81 U+00FC, 0xE1 U+00DF.
      {"\xc9 \x81\xe1", utf8, "<\xe2\x95\x94 \xc3\xbc\xc3\x9f"},
      {"\f\x1b[0;33m\x07\r\n", utf8, "<\f\x1b[0;33m\x07\r\n"},
      {"\fM\x84rchen\xff", utf8Ansi, "<\x1b[2J\x1b[HM\xc3\xa4rchen"},
      {"", utf8Ansi, "<"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ForLine(c.bytes, c.form), c.line) << c.bytes;
  }
}

TEST(AppendForLine, EveryHighByteGoesOutAsItsCharacter) {
  const LineOutputForm utf8{LineCharset::kUtf8, false};
  // Stops before FF, which a UTF-8 line drops and which therefore cannot make the round trip.
  for (unsigned byte = 0x80; byte < 0xFF; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(ForLine(one, utf8), "<" + Cp437ToUtf8(one)) << byte;
    // And the caller's terminal sending it back gives the byte again.
    Utf8InputDecoder decoder;
    EXPECT_EQ(decoder.Feed(Cp437ToUtf8(one)), one) << byte;
  }
}

// The rule one byte at a time, for the block scanning to be held against.
std::string ByteByByte(std::string_view bytes, LineOutputForm form) {
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a high byte is negative and the comparison with 0x80 below would miss
    // it.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\f' && form.ansiClear) {
      out += "\x1b[2J\x1b[H";
    } else if (byte >= 0x80 && form.charset == LineCharset::kUtf8) {
      if (byte != 0xFF) out += Cp437ToUtf8(std::string(1, c));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

TEST(AppendForLine, RunsOfAnyLengthGiveWhatByteByByteGives) {
  // The fixed seed gives the same texts on each run, so a reported round can be reproduced.
  std::mt19937 random(20261221);
  const std::string alphabet = "ab \f\x1b[\xc9\xff\x84\r\n";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 40, ' ');
    // About three bytes in four are a plain x, which leaves runs of varying length between the
    // special bytes.
    for (char& c : bytes) c = random() % 4 == 0 ? alphabet[random() % alphabet.size()] : 'x';
    for (const bool ansi : {false, true}) {
      for (const LineCharset charset : {LineCharset::kCp437, LineCharset::kUtf8}) {
        const LineOutputForm form{charset, ansi};
        std::string out;
        AppendForLine(out, bytes, form);
        ASSERT_EQ(out, ByteByByte(bytes, form)) << round;
      }
    }
  }
}

TEST(Utf8InputDecoder, KeepsMappedCharactersAndDropsTheRest) {
  const struct {
    const char* name;
    std::string utf8;
    std::string cp437;
  } kCases[] = {
      {"ascii and controls", "abc\r\x03\x1b[A"s, "abc\r\x03\x1b[A"},
      {"umlauts", "m\xc3\xa4rchen \xc3\x9f", "m\x84rchen \xe1"},
      {"box drawing", "\xe2\x95\x94\xe2\x94\x80", "\xc9\xc4"},
      {"a character CP437 lacks", "a\xe2\x82\xac" "b", "ab"},  // the euro sign
      {"four bytes, lacking", "a\xf0\x9f\x98\x80" "b", "ab"},
      {"no-break space is byte 255: dropped", "a\xc2\xa0" "b", "ab"},
      {"overlong slash", "a\xc0\xaf" "b", "ab"},
      {"overlong three bytes", "a\xe0\x80\xaf" "b", "ab"},
      {"surrogate", "a\xed\xa0\x80" "b", "ab"},
      {"beyond U+10FFFF", "a\xf4\x90\x80\x80" "b", "ab"},
      {"stray continuation", "a\x80\xbf" "b", "ab"},
      {"cut by a new lead", "a\xc3\xe2\x95\x94", "a\xc9"},
      {"cut by ascii", "a\xe2\x95" "b", "ab"},
      {"bytes never in UTF-8", "a\xfe\xff" "b", "ab"},
  };
  for (const auto& c : kCases) {
    // A new decoder for each case keeps an unfinished sequence from reaching the next one.
    Utf8InputDecoder decoder;
    EXPECT_EQ(decoder.Feed(c.utf8), c.cp437) << c.name;
  }
}

TEST(Utf8InputDecoder, ASequenceSplitOverReadsIsCompletedByTheNext) {
  const std::string utf8 = "\xe2\x95\x94m\xc3\xa4\xf0\x9f\x98\x80x";
  // Both ends are included, so one of the two pieces is empty at cut 0 and at cut 11.
  for (size_t cut = 0; cut <= utf8.size(); ++cut) {
    Utf8InputDecoder decoder;
    // Stored in its own statement because the two calls must run in this order, and operands of a
    // single + may be evaluated in either.
    const std::string first = decoder.Feed(utf8.substr(0, cut));
    EXPECT_EQ(first + decoder.Feed(utf8.substr(cut)), "\xc9m\x84x") << cut;
  }
}

}  // namespace
}  // namespace nelk
