// Fields of operator files: quotes, commas, blanks, and the rest of a line read next.
#include "door/field_reader.h"

#include <gtest/gtest.h>

#include <optional>

namespace nelk {
namespace {

// A field's rest tells two endings apart. It is nullopt when no comma ended the field and an empty
// string when the comma was the line's last byte, as in "Hello  ,". Blanks are trimmed outside
// quotes and kept inside them, and text between a closing quote and a comma goes to the rest along
// with what follows it.
TEST(TakeField, SplitsTheFieldFromTheRestOfItsLine) {
  const struct {
    std::string line;
    std::string field;
    std::optional<std::string> rest;
  } kCases[] = {
      {"  Hello world  ", "Hello world", std::nullopt},
      {"", "", std::nullopt},
      {"    ", "", std::nullopt},
      {"YN", "YN", std::nullopt},
      // A comma ends the field; what follows it, blanks included, is the rest.
      {"Hello, world", "Hello", " world"},
      {"Hello  ,", "Hello", ""},
      {"\"  a, b  \"", "  a, b  ", std::nullopt},
      {"  \"quoted\"   ", "quoted", std::nullopt},
      {"\"quoted\"  , next", "quoted", " next"},
      {"\"quoted\"tail, more", "quoted", "tail, more"},
      {"\"unclosed, to the end", "unclosed, to the end", std::nullopt},
      {"\tTab stays", "\tTab stays", std::nullopt},
      {"1;33 prompt colour", "1;33 prompt colour", std::nullopt},
  };
  for (const auto& c : kCases) {
    const FieldSplit split = TakeField(c.line);
    EXPECT_EQ(c.field, split.field) << c.line;
    EXPECT_EQ(c.rest, split.rest) << c.line;
  }
}

// ReadField takes "even" from the second line and keeps " shifted" back. The ReadLine after it
// hands that out, leading blank included, before it reads on in the source. "third" has no comma,
// so nothing is kept back and the next field starts on a fresh line.
TEST(FieldReader, TheRestOfALineIsTheNextLineOrField) {
  StringSource source("odd one\r\neven, shifted\r\nthird\r\na,b,c\r\n");
  LineReader lines(source);
  FieldReader reader(lines);
  std::string text;
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ("odd one", text);
  ASSERT_TRUE(reader.ReadField(text));
  EXPECT_EQ("even", text);
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(" shifted", text);
  ASSERT_TRUE(reader.ReadField(text));
  EXPECT_EQ("third", text);
  for (const char* expected : {"a", "b", "c"}) {
    ASSERT_TRUE(reader.ReadField(text));
    EXPECT_EQ(expected, text);
  }
  // After "c" neither a kept rest nor a line is left, and both calls report that with false.
  EXPECT_FALSE(reader.ReadField(text));
  EXPECT_FALSE(reader.ReadLine(text));
}

}  // namespace
}  // namespace nelk
