// Tests of an item's two index lines: missing lines, blanks, line ends and the SDA order.
#include "builder/item_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/line_reader.h"

namespace nelk {
namespace {

using namespace std::string_literals;

ItemLines Read(const std::string& bytes, ItemMode mode) {
  StringSource source(bytes);
  LineReader lines(source);
  return ReadItemLines(lines, mode);
}

TEST(ItemLinesTest, TakesTheFirstTwoLinesTrimmedInTheirPlaces) {
  struct Case {
    std::string bytes;
    std::string first;   // trimmed first line
    std::string second;  // trimmed second line
  };
  const Case kCases[] = {
      {"", "", ""},
      {"\r\n", "", ""},
      {"  bread, butter  \r\n  The title  \r\ntext\r\n", "bread, butter", "The title"},
      {"only one line", "only one line", ""},
      {"keys\r\n", "keys", ""},
      {"\r\ntitle\r\n", "", "title"},
      {"\tkeys\t\r\nt", "\tkeys\t", "t"},  // tabs are not blanks
      {"k\0e\0y\r\nti\x1atle\r\n"s, "key", "ti"},
      {"\x1akeys\r\ntitle\r\n", "", ""},
      {"a\nb\r\nc\rd\r\n", "a\nb", "c"},
      {"\x84\xe1\r\n\xff\r\n", "\x84\xe1", "\xff"},
  };
  for (const Case& c : kCases) {
    const ItemLines txt = Read(c.bytes, ItemMode::kTxt);
    EXPECT_EQ(txt.keywords, c.first) << c.bytes;
    EXPECT_EQ(txt.title, c.second) << c.bytes;
    const ItemLines sda = Read(c.bytes, ItemMode::kSda);
    EXPECT_EQ(sda.title, c.first) << c.bytes;
    EXPECT_EQ(sda.keywords, c.second) << c.bytes;
  }
}

TEST(ItemLinesTest, ModesNameTheirExtension) {
  EXPECT_EQ(ItemExtension(ItemMode::kTxt), "TXT");
  EXPECT_EQ(ItemExtension(ItemMode::kSda), "SDA");
}

}  // namespace
}  // namespace nelk
