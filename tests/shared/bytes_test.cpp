// Tests of the byte-string helpers: blanks, capitals and numbers.
#include "shared/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace nelk {
namespace {

// Checks small helpers for byte strings and numbers against tables of inputs and expected results.
// The helpers do not depend on each other here, so a failure points at one function, and the
// message prints the input that caused it. The tables mostly hold edge cases: empty text, bytes
// above 127, halves and fields past the end.
TEST(BytesTest, TrimsBlanksOnly) {
  struct Case {
    std::string text, left, right, both;
  };
  // Only the space is trimmed; a tab stays and also shields the spaces behind it.
  const Case kCases[] = {
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"\t a \t", "\t a \t", "\t a \t", "\t a \t"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {" \xFF ", "\xFF ", " \xFF", "\xFF"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TrimLeft(c.text), c.left) << c.text;
    EXPECT_EQ(TrimRight(c.text), c.right) << c.text;
    EXPECT_EQ(Trim(c.text), c.both) << c.text;
  }
}

TEST(BytesTest, UpperCaseChangesOnlyLettersAToZ) {
  // The neighbours of a and z, and code-page letters above 127, stay.
  std::string text = "az`{@[\x84\x81\xE1\xA0\xFF" "mixed";
  // UpperCase works in place, while ToUpper returns the result.
  UpperCase(text);
  EXPECT_EQ(text, "AZ`{@[\x84\x81\xE1\xA0\xFF" "MIXED");
  EXPECT_EQ(ToUpper("t\x94st"), "T\x94ST");
}

TEST(BytesTest, ReadNumberReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Leading spaces are skipped but a tab is not, so "\t4" gives 0. Reading stops at the first
  // character that cannot continue the number: "1.5.2" gives 1.5 and "9 9" gives 9.
  const Case kCases[] = {
      {"12.5", 12.5}, {"  7x", 7},  {"x", 0},     {"-5", -5},     {"", 0},     {".5", 0.5},
      {"   ", 0},     {"+3", 3},    {"-", 0},     {"1.5.2", 1.5}, {"-0.25", -0.25},
      {"9 9", 9},     {"\t4", 0},   {"007", 7},
  };
  for (const Case& c : kCases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(BytesTest, RoundHalfEvenRoundsHalvesToEven) {
  struct Case {
    double value, rounded;
  };
  // These halves are exact in binary, so they are true ties: 2.5 goes down to 2 and 3.5 up to 4.
  const Case kCases[] = {{2.5, 2},   {3.5, 4},   {12.5, 12}, {-2.5, -2}, {-3.5, -4},
                         {0.5, 0},   {2.4, 2},   {2.6, 3},   {-2.6, -3}, {7, 7}};
  for (const Case& c : kCases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(BytesTest, FormatNumberLeavesTheSignPosition) {
  struct Case {
    long long value;
    const char* text;
  };
  const Case kCases[] = {{12, " 12"}, {-3, "-3"}, {0, " 0"}, {1234567, " 1234567"}};
  for (const Case& c : kCases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace nelk

namespace nelk {
namespace {

TEST(SplitField, FindsTheStartAndLengthOfFieldN) {
  // Starts count from 1. A field past the last one has length 0 and starts just after the text, at
  // 7 for the six characters of "AB-CD-".
  const struct {
    const char* text;
    const char* delimiter;
    int n;
    int start;
    int length;
  } kCases[] = {
      {"AB-CD-", "-", 1, 1, 2}, {"AB-CD-", "-", 2, 4, 2}, {"AB-CD-", "-", 3, 7, 0},
      {"AB-CD-", "-", 9, 7, 0}, {"-AB", "-", 1, 1, 0},    {"", "-", 2, 1, 0},
      {"AB", "", 1, 0, -1},     {"A,B", ",x", 2, 3, 1},
      {"A-B", "-", 258, 3, 1},  // only the low 8 bits of n: field 2
  };
  for (const auto& c : kCases) {
    const FieldSpan span = SplitField(c.text, c.delimiter, c.n);
    EXPECT_EQ(c.length, span.length) << c.text << " " << c.n;
    // An empty delimiter gives length -1, and the start is then not compared.
    if (c.length >= 0) {
      EXPECT_EQ(c.start, span.start) << c.text << " " << c.n;
    }
  }
}

}  // namespace
}  // namespace nelk
