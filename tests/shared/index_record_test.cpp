// BASE.FIL records and DIR.FIL lines: the formats both programs agree on.
#include <gtest/gtest.h>

#include "shared/directory_list.h"
#include "shared/index_record.h"

namespace nelk {
namespace {

// Fixes three formats byte by byte: the padded index record, the directory line and the directory
// letter. A record is a 13-byte key, 60 bytes of keywords and 70 of title, so encoding and
// decoding must agree on offsets 0, 13 and 73. The other tests feed text lines to the parser and
// turn directory numbers into letters and back.
TEST(IndexRecord, FieldsArePaddedOrCutAtTheirOffsets) {
  const std::string title75(75, 't');
  // StoredKeywords runs first and leaves 12 bytes, BREAD,BUTTER; the encoder then adds 48 blanks
  // to fill the 60.
  const std::string bytes = EncodeRecord({"DFOO.TXT", StoredKeywords("  bread , Butter  "), title75});
  ASSERT_EQ(143u, bytes.size());
  EXPECT_EQ("DFOO.TXT     ", bytes.substr(0, 13));
  EXPECT_EQ("BREAD,BUTTER" + std::string(48, ' '), bytes.substr(13, 60));
  EXPECT_EQ(std::string(70, 't'), bytes.substr(73));
  const IndexRecord back = DecodeRecord(bytes);
  EXPECT_EQ("DFOO.TXT     ", back.key);
  EXPECT_EQ(std::string(70, 't'), back.title);
  // High bytes are stored as read; only a to z become capitals.
  EXPECT_EQ("\x84\x94\xe1X", StoredKeywords("\x84\x94 \xe1x"));
}

TEST(IndexRecord, ShortBytesDecodeAsBlanksAndOffsetsFollowTheRecordSize) {
  const IndexRecord record = DecodeRecord("BA.TXT");
  EXPECT_EQ("BA.TXT       ", record.key);
  EXPECT_EQ(std::string(60, ' '), record.keywords);
  EXPECT_EQ(0u, RecordOffset(1));
  // Record numbers count from 1: 1103 records of 143 bytes lie before number 1104, which puts it
  // at 157,729.
  EXPECT_EQ(143u * 1103, RecordOffset(1104));
}

TEST(DirectoryLine, PathDescriptionAndComment) {
  const struct {
    const char* line;
    std::optional<DirectoryEntry> entry;
  } kCases[] = {
      {"C:\\ITEMS\\COOK  Cooking and baking ; my note",
       DirectoryEntry{"C:\\ITEMS\\COOK\\", "Cooking and baking"}},
      {"C:\\ITEMS\\COOK;Cooking", DirectoryEntry{"C:\\ITEMS\\COOK\\", ""}},
      {"   C:\\ITEMS", DirectoryEntry{"C:\\ITEMS\\", ""}},
      {"C:", DirectoryEntry{"C:\\", ""}},
      {"C:\\", DirectoryEntry{"C:\\", ""}},
      {"\\srv\\bbs\\texts   ", DirectoryEntry{"\\srv\\bbs\\texts\\", ""}},
      {"ITEMS Relative", DirectoryEntry{"ITEMS\\", "Relative"}},
      {"   ; old directories", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\tC:\\TAB", DirectoryEntry{"\tC:\\TAB\\", ""}},  // a tab is no blank
  };
  for (const auto& c : kCases) {
    const std::optional<DirectoryEntry> got = ParseDirectoryLine(c.line);
    ASSERT_EQ(c.entry.has_value(), got.has_value()) << c.line;
    if (got) {
      EXPECT_EQ(c.entry->path, got->path) << c.line;
      EXPECT_EQ(c.entry->description, got->description) << c.line;
    }
  }
}

TEST(DirectoryLetter, BIsTheFirstDirectoryAndLettersRunPastZ) {
  EXPECT_EQ('B', DirectoryLetter(1));
  // The letter is the number plus 65: 26 gives 91, the bracket, and 32 gives 97.
  EXPECT_EQ('[', DirectoryLetter(26));
  EXPECT_EQ('a', DirectoryLetter(32));
  EXPECT_EQ(1, DirectoryNumber('B'));
  EXPECT_EQ(0, DirectoryNumber('A'));
  // 190 gives byte 255, negative where char is signed, and must still come back as 190.
  EXPECT_EQ(190, DirectoryNumber(DirectoryLetter(190)));
}

}  // namespace
}  // namespace nelk
