// Tests of the text-file line reader: line ends, NUL bytes, byte 26, blocks and offsets.
#include "shared/line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host_error.h"

namespace nelk {
namespace {

using namespace std::string_literals;

// Gives out one byte per Read, so that every state of the reader meets a
// block boundary.
class TrickleSource final : public ByteSource {
 public:
  explicit TrickleSource(std::string bytes) : inner_(std::move(bytes)) {}
  // A request for 0 bytes stays 0, so nothing is written into a buffer without room.
  size_t Read(char* buffer, size_t size) override { return inner_.Read(buffer, size > 0 ? 1 : 0); }
  void Seek(uint64_t offset) override { inner_.Seek(offset); }

 private:
  StringSource inner_;
};

// Counts the reads it passes on.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::string bytes) : inner_(std::move(bytes)) {}
  size_t Read(char* buffer, size_t size) override {
    // Counts calls, not bytes, so a read that returns 0 at the end counts too.
    ++reads;
    return inner_.Read(buffer, size);
  }
  void Seek(uint64_t offset) override { inner_.Seek(offset); }
  int reads = 0;

 private:
  StringSource inner_;
};

struct Line {
  uint64_t offset;  // Offset() before the line was read
  std::string text;
};

// Reads every line; with checkAtEnd, AtEnd is asked before each line and must
// agree with ReadLine.
std::vector<Line> ReadAll(ByteSource& source, bool checkAtEnd) {
  LineReader reader(source);
  std::vector<Line> lines;
  std::string text;
  for (;;) {
    // Without checkAtEnd the call is skipped altogether, so the lines are also read with no
    // look-ahead between them.
    const bool atEnd = checkAtEnd && reader.AtEnd();
    const uint64_t offset = reader.Offset();
    const bool read = reader.ReadLine(text);
    if (checkAtEnd) {
      EXPECT_EQ(atEnd, !read) << "at line " << lines.size();
    }
    if (!read) {
      // A failed read must clear the text; otherwise the line before it would still be there.
      EXPECT_EQ(text, "");
      EXPECT_TRUE(reader.AtEnd());
      return lines;
    }
    lines.push_back({offset, text});
  }
}

std::vector<std::string> Texts(const std::vector<Line>& lines) {
  std::vector<std::string> texts;
  for (const Line& line : lines) texts.push_back(line.text);
  return texts;
}

// One input and the lines expected from it; the name only labels failures.
struct Case {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

const std::string kBlockMinusOne(64 * 1024 - 1, 'a');
const std::string kFirstBlockMinusOne(4 * 1024 - 1, 'a');
const std::string kBom = "\xEF\xBB\xBF";

const Case kCases[] = {
    {"cr", "a\rb\r", {"a", "b"}},
    {"cr lf", "a\r\nb\r\n", {"a", "b"}},
    {"lf", "a\nb\n", {"a", "b"}},
    {"lf cr", "a\n\rb\n\r", {"a", "b"}},
    {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
    {"lf lf cr", "a\n\n\rb", {"a", "", "b"}},
    {"cr lf lf", "a\r\n\nb\r", {"a", "", "b"}},
    {"lf cr cr", "a\n\r\rb", {"a", "", "b"}},
    {"cr lf cr lf", "a\r\n\r\nb", {"a", "", "b"}},
    {"lf cr lf", "a\n\r\nb", {"a", "", "b"}},
    {"mixed ends in one file", "a\r\nb\nc\rd\n\re", {"a", "b", "c", "d", "e"}},
    {"lf cr at the start", "\n\rx\r", {"", "x"}},
    {"nul dropped", "a\0b\0\r\0\nc"s, {"ab", "c"}},
    {"nul between lf and cr", "a\n\0\rb\r"s, {"a", "b"}},
    {"nul between cr and lf", "a\r\0\0\nb\r"s, {"a", "b"}},
    {"line of nuls is empty", "\0\0\rx\r"s, {"", "x"}},
    {"only nuls", "\0\0\0"s, {}},
    {"nuls after the last cr", "a\r\n\0\0"s, {"a"}},
    {"byte 26 in a line", "a\rb\x1A" "c\rd\r", {"a", "b"}},
    {"byte 26 after a cr", "a\r\x1A" "b\r", {"a"}},
    {"byte 26 between cr and lf", "a\r\x1A\nb", {"a"}},
    {"byte 26 first", "\x1A" "a\r", {}},
    {"last line without an end", "a\rb", {"a", "b"}},
    {"last line without an end after lf", "a\nb", {"a", "b"}},
    {"empty file", "", {}},
    {"only cr", "\r", {""}},
    {"only lf", "\n", {""}},
    {"only cr lf", "\r\n", {""}},
    {"empty lines", "\r\r\n\r", {"", "", ""}},
    {"high bytes kept", "\x84\xE1\xFF\x80\r", {"\x84\xE1\xFF\x80"}},
    {"cr lf across a block", kBlockMinusOne + "\r\nb", {kBlockMinusOne, "b"}},
    {"lf cr across a block", kBlockMinusOne + "\n\rb\r", {kBlockMinusOne, "b"}},
    {"lf lf across a block", kBlockMinusOne + "\n\nb", {kBlockMinusOne, "", "b"}},
    {"byte 26 in the second block", kBlockMinusOne + "\rb\x1A\r", {kBlockMinusOne, "b"}},
    // A file is UTF-8 when its first byte above 127 begins a valid sequence.
    {"utf-8 lines", "K\xC3\xA4se\n\xE2\x80\x9EKuchen\xE2\x80\x9C \xE2\x80\x93 gut\xE2\x80\xA6\n",
     {"K\x84se", "\"Kuchen\" - gut..."}},
    {"byte-order mark dropped", kBom + "K\xC3\xA4se\r\nx", {"K\x84se", "x"}},
    {"byte-order mark alone", kBom, {""}},
    {"a second byte-order mark stays", "\0"s + kBom + kBom + "a", {"?a"}},
    {"byte-order mark on a later line", "a\n" + kBom + "b\n", {"a", "?b"}},
    {"utf-8 decided on a later line", "plain\nK\xC3\xA4se \x84\n", {"plain", "K\x84se ?"}},
    {"cp437 by its first high byte", "\x84" "ber\n\xC3\xA4\n", {"\x84" "ber", "\xC3\xA4"}},
    {"first sequence cut by a line end", "\xC3\n\xA4\n", {"\xC3", "\xA4"}},
    {"first sequence cut by the end", "ab\xE2\x82", {"ab\xE2\x82"}},
    {"sequence cut by the end of a utf-8 file", "\xC3\xA4\n\xE2\x82", {"\x84", "??"}},
    {"emoji and cjk", "\xF0\x9F\x98\x80 \xE6\x97\xA5\n", {"? ?"}},
    {"nul inside a sequence", "\xC3\0\xA4\n"s, {"\x84"}},
    {"sequence across the first block", kFirstBlockMinusOne + "\xC3\xA4\n",
     {kFirstBlockMinusOne + "\x84"}},
    {"sequence across a block", kFirstBlockMinusOne + "\n" + kBlockMinusOne + "\xE2\x80\xA6",
     {kFirstBlockMinusOne, kBlockMinusOne + "..."}},
};

TEST(LineReaderTest, SplitsLinesInBlocksAndOneByteReads) {
  for (const Case& c : kCases) {
    // Both settings must give the same lines, because asking AtEnd may not use up or change what
    // ReadLine returns next.
    for (const bool checkAtEnd : {false, true}) {
      StringSource whole(c.input);
      EXPECT_EQ(Texts(ReadAll(whole, checkAtEnd)), c.lines) << c.name;
      TrickleSource trickle(c.input);
      EXPECT_EQ(Texts(ReadAll(trickle, checkAtEnd)), c.lines) << c.name << " (1 byte per read)";
    }
  }
}

// Reads every line in pieces of at most budget bytes passed; each piece must
// keep to the budget, and the offset must stay at its line's start meanwhile.
std::vector<Line> ReadAllInPieces(ByteSource& source, size_t budget) {
  LineReader reader(source);
  std::vector<Line> lines;
  std::string piece;
  std::string line;
  uint64_t start = reader.Offset();
  for (;;) {
    const LineReader::Piece got = reader.ReadPiece(piece, budget);
    EXPECT_LE(piece.size(), std::max<size_t>(budget, 4));  // a character of UTF-8 may take four
    line += piece;
    if (got == LineReader::Piece::kMore) {
      EXPECT_EQ(reader.Offset(), start);
      continue;
    }
    if (got == LineReader::Piece::kNone) {
      EXPECT_EQ(line, "");
      return lines;
    }
    lines.push_back({start, line});
    line.clear();
    start = reader.Offset();
  }
}

TEST(LineReaderTest, PiecesOfAnyBudgetJoinToTheLinesAndOffsetsOfWholeLines) {
  for (const Case& c : kCases) {
    StringSource whole(c.input);
    const std::vector<Line> expected = ReadAll(whole, false);
    // The small budgets cut even short lines; 4096 takes those whole and cuts only the 65,535-byte
    // ones.
    for (const size_t budget : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", budget " + std::to_string(budget));
      TrickleSource trickle(c.input);
      StringSource blocks(c.input);
      // The list names the base pointer type because the two addresses have different types, from
      // which none could be deduced.
      for (ByteSource* source : std::initializer_list<ByteSource*>{&trickle, &blocks}) {
        const std::vector<Line> got = ReadAllInPieces(*source, budget);
        // Stops the test on a difference, since the loop below indexes both vectors by the same i.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].text, expected[i].text) << "line " << i;
          EXPECT_EQ(got[i].offset, expected[i].offset) << "line " << i;
        }
      }
    }
  }
}

TEST(LineReaderTest, AKeptLineHoldsItsFirstBytesAndTheRestIsPassedOver) {
  const std::string big(3 * 1024 * 1024 + 5, 'x');
  // The 2 MiB of NULs at the end must be read through before the last call can say that no line is
  // left.
  StringSource source("short\r\n" + big + "\r\nafter\n" + std::string(2 << 20, '\0'));
  LineReader reader(source);
  std::string text;
  ASSERT_TRUE(reader.ReadLineKept(text, 100));
  EXPECT_EQ(text, "short");
  ASSERT_TRUE(reader.ReadLineKept(text, 100));
  EXPECT_EQ(text, std::string(100, 'x'));
  // The first line takes 7 bytes, the long one 3,145,733 and its CR LF 2: bytes passed over still
  // count in the offset, although only 100 were kept.
  EXPECT_EQ(reader.Offset(), 7 + big.size() + 2);
  ASSERT_TRUE(reader.ReadLineKept(text, 100));
  EXPECT_EQ(text, "after");
  EXPECT_FALSE(reader.ReadLineKept(text, 100));  // NULs alone are no line
}

// Kept lines are the whole lines' first bytes, at the same offsets, and
// LastLineCut tells exactly when bytes other than NULs were left out; each
// case is read whole and a byte at a time.
TEST(LineReaderTest, AKeptLineIsTheWholeLineCutAndSaysSo) {
  std::vector<std::string> inputs;
  for (const Case& c : kCases) inputs.push_back(c.input);
  inputs.push_back("ab\0\0\0\0cd\r\nxy");        // NULs inside the kept part
  inputs.push_back("abc" + std::string(200000, '\0') + "\r\nnext\n");  // a NUL run past it
  inputs.push_back("abcdef" + std::string(70000, '\0') + "g\n\rnext");  // a byte after the run
  inputs.push_back("abcdefgh\x1a" + std::string(5, 'z'));                 // byte 26 ends the cut line
  inputs.push_back(std::string(150000, 'w') + "\r");                       // cut, then a last CR
  for (const std::string& input : inputs) {
    for (const size_t keep : {size_t{0}, size_t{1}, size_t{3}, size_t{6}, size_t{100000}}) {
      SCOPED_TRACE(testing::PrintToString(input.substr(0, 40)) + " keep " + std::to_string(keep));
      for (const bool trickle : {false, true}) {
        StringSource whole(input);
        const std::vector<Line> expected = ReadAll(whole, false);
        StringSource plain(input);
        TrickleSource slow(input);
        LineReader reader(trickle ? static_cast<ByteSource&>(slow) : plain);
        std::string text;
        for (const Line& line : expected) {
          ASSERT_EQ(reader.Offset(), line.offset);
          ASSERT_TRUE(reader.ReadLineKept(text, keep));
          EXPECT_EQ(text, line.text.substr(0, keep));
          EXPECT_EQ(reader.LastLineCut(), line.text.size() > keep);
        }
        EXPECT_FALSE(reader.ReadLineKept(text, keep));
        EXPECT_FALSE(reader.LastLineCut());
      }
    }
  }
}

TEST(LineReaderTest, SeekToAnOffsetReadsTheSameLineAgain) {
  for (const Case& c : kCases) {
    StringSource first(c.input);
    const std::vector<Line> lines = ReadAll(first, false);
    TrickleSource source(c.input);
    LineReader reader(source);
    std::string text;
    // The offsets are the reader's own, reached by reading the file.
    while (reader.ReadLine(text)) {
    }
    // Backwards, so that every seek goes against the reading direction.
    for (size_t i = lines.size(); i-- > 0;) {
      reader.Seek(lines[i].offset);
      EXPECT_EQ(reader.Offset(), lines[i].offset) << c.name;
      ASSERT_TRUE(reader.ReadLine(text)) << c.name << " line " << i;
      EXPECT_EQ(text, lines[i].text) << c.name << " line " << i;
      EXPECT_EQ(reader.Offset(), i + 1 < lines.size() ? lines[i + 1].offset : reader.Offset());
    }
  }
}

// Offsets are bytes of the file, a byte-order mark's included; the file's
// charset holds across Seek, and the mark is dropped again at offset 0.
TEST(LineReaderTest, UnicodeFilesKeepByteOffsetsAndTheirCharsetAcrossSeek) {
  StringSource source(kBom + "K\xC3\xA4se\nzwei \x84\n");
  LineReader reader(source);
  std::string text;
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text, "K\x84se");
  EXPECT_EQ(reader.Offset(), 9u);
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text, "zwei ?");
  const auto lineAt = [&reader](uint64_t offset) {
    reader.Seek(offset);
    std::string line;
    return reader.ReadLine(line) ? line : "(none)";
  };
  EXPECT_EQ(lineAt(9), "zwei ?");
  EXPECT_EQ(lineAt(0), "K\x84se");
}

// The bytes a kept line leaves out decide the file's charset as read bytes
// do, wherever the first byte above 127 stands in them.
TEST(LineReaderTest, TheCutPartOfAKeptLineDecidesTheCharset) {
  const std::string longLine(100000, 'x');
  struct Cut {
    std::string input;
    std::string second;
  };
  const Cut kCuts[] = {
      {"ab\xC3\xA4\n\x84\n", "?"},
      {longLine + "\xC3\xA4\n\x84\n", "?"},
      {longLine + "\x84\n\xC3\xA4\n", "\xC3\xA4"},
      {longLine + "\xC3\n\xA4\n", "\xA4"},
      {"abc\xE2\x80\xA6\nx\xE2\x80\xA6\n", "x..."},
  };
  for (const Cut& c : kCuts) {
    for (const bool trickle : {false, true}) {
      StringSource plain(c.input);
      TrickleSource slow(c.input);
      LineReader reader(trickle ? static_cast<ByteSource&>(slow) : plain);
      std::string text;
      ASSERT_TRUE(reader.ReadLineKept(text, 2));
      EXPECT_TRUE(reader.LastLineCut());
      ASSERT_TRUE(reader.ReadLineKept(text, 100));
      EXPECT_EQ(text, c.second) << c.input.substr(c.input.size() - 8) << " trickle " << trickle;
    }
  }
}

// Lines the caller read itself and the reader's own share the file's charset.
TEST(LineReaderTest, LinesReadByTheCallerShareTheCharset) {
  const std::string head = kBom + "K\xC3\xA4se\n";
  StringSource source(head + "\x84\n");
  LineReader reader(source);
  std::string lines = head;
  lines.resize(reader.TextOfLines(lines.data(), lines.size(), 0));
  EXPECT_EQ(lines, "K\x84se\n");
  reader.Seek(head.size());
  std::string text;
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text, "?");
}

TEST(LineReaderTest, OffsetIsAfterTheWholeLineEnd) {
  StringSource source("ab\r\ncd\rX\0\0\r\n\x1A" "junk"s);
  LineReader reader(source);
  std::string text;
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(reader.Offset(), 4u);
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(reader.Offset(), 7u);
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text, "X");
  // X is byte 7, the NULs are 8 and 9, and CR LF is 10 and 11: dropped bytes count in offsets,
  // which are places in the source and not in the text.
  EXPECT_EQ(reader.Offset(), 12u);
  // Byte 12 is the 26, so the data ends here although more bytes follow it.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.ReadLine(text));
  // An LF ends a line as a CR does, and the CR of an LF CR belongs to it.
  StringSource linux("ab\ncd\n\rX"s);
  LineReader lines(linux);
  ASSERT_TRUE(lines.ReadLine(text));
  EXPECT_EQ(lines.Offset(), 3u);
  ASSERT_TRUE(lines.ReadLine(text));
  // "cd" starts at 3 and its LF CR fills bytes 5 and 6; an offset of 6 would make the CR look like
  // an empty line.
  EXPECT_EQ(lines.Offset(), 7u);
}

TEST(LineReaderTest, AtEndLeavesTheOffsetAlone) {
  StringSource source("a\r\n\0\0\0b\r"s);
  LineReader reader(source);
  std::string text;
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(reader.Offset(), 3u);
  // To answer, the reader has to look past three NULs to the b, yet the offset must stay at 3,
  // where the line starts.
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.Offset(), 3u);
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text, "b");
}

TEST(LineReaderTest, SeekForgetsTheEndOfTheData) {
  StringSource source("a\rb\x1A" "c\r");
  LineReader reader(source);
  std::string text;
  // Reads until the byte 26 has stopped the reader, so that the seeks below start from the ended
  // state.
  while (reader.ReadLine(text)) {
  }
  reader.Seek(4);  // just past the byte 26
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text, "c");
  reader.Seek(0);
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text, "a");
}

TEST(LineReaderTest, ReadsTenMebibyteLine) {
  std::string big(10 * 1024 * 1024, 'x');
  big[5 * 1024 * 1024] = '\x84';  // a high byte deep inside stays in the line
  StringSource source(big + "\r\nnext");
  LineReader reader(source);
  std::string text;
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text.size(), big.size());
  // Compared outside EXPECT_EQ, which would print both 10 MiB strings on a failure.
  EXPECT_TRUE(text == big);
  EXPECT_EQ(reader.Offset(), big.size() + 2);
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text, "next");
}

TEST(LineReaderTest, ReadsInLargeBlocks) {
  std::string text;
  // 14 bytes a line make 280,000 bytes.
  for (int i = 0; i < 20000; ++i) text += "a short line\r\n";  // about 273 KiB
  CountingSource source(text);
  LineReader reader(source);
  std::string line;
  int lines = 0;
  while (reader.ReadLine(line)) ++lines;
  EXPECT_EQ(lines, 20000);
  // One small first read (most readers want a line or two), then large blocks.
  EXPECT_LE(source.reads, static_cast<int>(text.size() / (64 * 1024)) + 3);
}

// Fails on its second read.
class FailingSource final : public ByteSource {
 public:
  size_t Read(char* buffer, size_t size) override {
    // The count is compared before it goes up, so the first call sees 0 and succeeds.
    if (reads_++ > 0) throw HostError(error_number::kDeviceIoError, "read TEST: I/O error");
    // The s after the CR shows at once that no LF follows, so "first" is complete after one read;
    // "second" has no line end and forces the read that fails.
    const std::string_view bytes = "first\rsecond";
    const size_t n = std::min(size, bytes.size());
    std::memcpy(buffer, bytes.data(), n);
    return n;
  }
  void Seek(uint64_t) override {}

 private:
  int reads_ = 0;
};

TEST(LineReaderTest, FailuresOfTheSourcePassThrough) {
  FailingSource source;
  LineReader reader(source);
  std::string text;
  ASSERT_TRUE(reader.ReadLine(text));
  EXPECT_EQ(text, "first");
  // Caught by hand because the error number is checked as well as the type.
  try {
    reader.ReadLine(text);
    FAIL() << "no error";
  } catch (const HostError& error) {
    EXPECT_EQ(error.number(), error_number::kDeviceIoError);
  }
}

TEST(StringSourceTest, ReadsSeeksAndEnds) {
  StringSource source("abcdef");
  char buffer[4];
  EXPECT_EQ(source.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  // Only 2 of the 4 bytes asked for are left: a short count is no error, and 0 marks the end.
  EXPECT_EQ(source.Read(buffer, 4), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(source.Read(buffer, 4), 0u);
  source.Seek(1);
  EXPECT_EQ(source.Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "bc");
  // A seek past the end is accepted, and reading there gives 0 bytes.
  source.Seek(100);
  EXPECT_EQ(source.Read(buffer, 4), 0u);
}

}  // namespace
}  // namespace nelk
