// Tests of an item's two index lines: missing lines, blanks, line ends and the SDA order.
#include "builder/item_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "item_lines_of.h"
#include "shared/line_reader.h"

namespace nelk {
namespace {

using namespace std::string_literals;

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
      {"a\nb\r\nc\rd\r\n", "a", "b"},
      {"keys\ntitle\ntext\n", "keys", "title"},  // Linux line ends
      {"keys\n\rtitle\n\r", "keys", "title"},
      {"\x84\xe1\r\n\xff\r\n", "\x84\xe1", "\xff"},
      // UTF-8 items in CP437; the first byte above 127 decides for both lines.
      {"K\xC3\xA4se, sp\xC3\xA4tzle\n"
       "\xE2\x80\x9EK\xC3\xA4sesp\xC3\xA4tzle\xE2\x80\x9C \xE2\x80\x93 gut\n",
       "K\x84se, sp\x84tzle", "\"K\x84sesp\x84tzle\" - gut"},
      {"\xEF\xBB\xBFkeys\ntitle\n", "keys", "title"},
      {"\xC2\xA0keys\xC2\xA0\nt\xF0\x9F\x98\x80\n", "keys", "t?"},
      {"keys\nK\xC3\xA4se\n", "keys", "K\x84se"},
      {"\xC3\xB6l\nK\x84se\n", "\x94l", "K?se"},
      {"\x94l\nK\xC3\xA4se\n", "\x94l", "K\xC3\xA4se"},
  };
  for (const Case& c : kCases) {
    const ItemLines txt = ItemLinesOf(c.bytes, ItemMode::kTxt);
    EXPECT_EQ(txt.keywords, c.first) << c.bytes;
    EXPECT_EQ(txt.title, c.second) << c.bytes;
    const ItemLines sda = ItemLinesOf(c.bytes, ItemMode::kSda);
    EXPECT_EQ(sda.title, c.first) << c.bytes;
    EXPECT_EQ(sda.keywords, c.second) << c.bytes;
  }
}

bool Same(const ItemLines& a, const ItemLines& b) {
  return a.keywords == b.keywords && a.title == b.title;
}

// Whatever a first block decides must be what a LineReader reads from the
// whole file: every prefix of each file is tried as the first block of a
// file that goes on. A block that cannot tell gives nothing.
TEST(ItemLinesTest, AFirstBlockDecidesOnlyWhatTheWholeFileGives) {
  struct Case {
    std::string bytes;
    bool decidedWhole;  // the whole file as the first block decides the lines
  };
  const Case kCases[] = {
      {"  bread, butter  \r\n  The title  \r\ntext\r\n", true},
      {"keys\r\ntitle\r\n", true},
      {"keys\rtitle\rtext", true},
      {"keys\r\n\r\ntext", true},
      {"\r\n\r\n", true},
      {"\r\r", true},
      {"keys\r\n\ntitle\r\n", true},  // the second LF ends an empty title
      {"a\nb\r\nc\nd\r\n", true},
      {"keys\ntitle\ntext\n", true},  // Linux line ends
      {"keys\ntitle", false},
      {"keys\n", false},                // the LF may be the first of LF CR
      {"\x84\xe1\r\n\xff \r\n", true},
      {"\tkeys\t\r\n t \r\n", true},
      {"keys\r\ntitle\r\0\0\0\nmore"s, true},  // NULs after the title's end
      {"keys\r\ntitle\r\0\0"s, true},
      {"keys\r\ntitle\r", true},
      {"keys\r\ntitle", false},  // the end of the title is not seen yet
      {"keys\r\n", false},
      {"keys\r", false},
      {"keys", false},
      {"", true},                       // an empty first block is an empty file
      {"ke\x1ays\r\ntitle\r\n", true},  // byte 26 ends the data
      {"keys\r\nti\x1atle\r\n", true},
      {"keys\r\x1a\ntitle\r\n", true},
      {"keys\r\ntitle\r\x1a", true},
      {"\x1a", true},
      {"keys\x1a", true},
      {"keys\r\ntitle\x1a", true},
      {"keys\r\ntitle\r\n\x1a", true},
      {"k\0eys\r\ntitle\r\n"s, false},  // NULs are dropped by the reader
      {"k\0eys\x1a"s, false},
      {"keys\r\0\ntitle\r\n"s, false},
      {"keys\r\nti\0tle\r\n"s, false},
      {"keys\n\rmore\r\ntitle\r\n", true},  // LF CR is a line end as well
      {"keys\r\ntitle\n\rmore\r\n", true},
      {"keys\r\n\n\rtitle\r\n", true},
      {"keys\rtitle\rtext\n", true},  // CR ends before the block's first LF
      {"keys\r\rtitle\ntext\r", true},
      {"keys\r\n" + std::string(5000, 't') + "\r\n", true},
      {"K\xC3\xA4se\n\xE2\x80\x9ET\xE2\x80\x9C\ntext\n", true},  // UTF-8
      {"\xEF\xBB\xBFkeys\ntitle\r\n", true},
      {"keys\nK\xC3\xA4se\r\n", true},
      {"\x94l\nK\xC3\xA4se\r\n", true},
  };
  for (const Case& c : kCases) {
    for (const ItemMode mode : {ItemMode::kTxt, ItemMode::kSda}) {
      const ItemLines whole = ItemLinesOf(c.bytes, mode);
      for (size_t size = c.bytes.empty() ? 0 : 1; size <= c.bytes.size(); ++size) {
        const std::optional<ItemLines> fromBlock =
            ItemLinesOfFirstBlock(std::string_view(c.bytes).substr(0, size), mode);
        if (fromBlock) {
          EXPECT_TRUE(Same(*fromBlock, whole)) << c.bytes << " in a block of " << size;
        }
      }
      EXPECT_EQ(ItemLinesOfFirstBlock(c.bytes, mode).has_value(), c.decidedWhole) << c.bytes;
    }
  }
}

TEST(ItemLinesTest, ModesNameTheirExtension) {
  EXPECT_EQ(ItemExtension(ItemMode::kTxt), "TXT");
  EXPECT_EQ(ItemExtension(ItemMode::kSda), "SDA");
}

}  // namespace
}  // namespace nelk
