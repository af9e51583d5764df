// Fuzzes the text-file line reader: LineReader over any bytes, with Offset and Seek.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "short_read_source.h"
#include "shared/line_reader.h"

namespace {

using nelk::fuzz::Expect;
using nelk::fuzz::ShortReadSource;

struct ReadLines {
  std::vector<std::string> lines;
  std::vector<uint64_t> offsets;  // offsets[i]: Offset() before line i was read
};

// Reads every line; with askAtEnd, AtEnd is asked before each line (as the
// menu's reading does), which must change nothing of what is read.
ReadLines ReadAll(nelk::LineReader& reader, size_t inputSize, bool askAtEnd) {
  ReadLines read;
  std::string line;
  for (;;) {
    const uint64_t offset = reader.Offset();
    const bool atEnd = askAtEnd && reader.AtEnd();
    if (!reader.ReadLine(line)) {
      Expect(atEnd || !askAtEnd, "AtEnd tells the end before ReadLine finds it");
      Expect(line.empty(), "the line is empty at the end");
      break;
    }
    Expect(!atEnd, "AtEnd is false while a line is left");
    Expect(read.lines.size() <= inputSize, "every line takes at least one byte");
    read.offsets.push_back(offset);
    read.lines.push_back(line);
  }
  return read;
}

// Reads every line in pieces of at most budget bytes passed, joining them.
ReadLines ReadAllInPieces(nelk::LineReader& reader, size_t budget) {
  ReadLines read;
  std::string piece;
  std::string line;
  uint64_t start = reader.Offset();
  for (;;) {
    const nelk::LineReader::Piece got = reader.ReadPiece(piece, budget);
    // A character of UTF-8 (four bytes at most) goes whole into one piece.
    Expect(piece.size() <= std::max<size_t>(budget, 4), "a piece keeps to its budget");
    line += piece;
    if (got == nelk::LineReader::Piece::kMore) {
      Expect(reader.Offset() == start, "the offset stays at the line's start");
      continue;
    }
    if (got == nelk::LineReader::Piece::kNone) {
      Expect(line.empty(), "no line is made of pieces that held bytes");
      return read;
    }
    read.offsets.push_back(start);
    read.lines.push_back(line);
    line.clear();
    start = reader.Offset();
  }
}

void CheckLine(const std::string& line) {
  Expect(line.find('\0') == std::string::npos, "lines hold no NUL");
  Expect(line.find('\x1a') == std::string::npos, "a byte 26 ends the file");
  Expect(line.find_first_of("\r\n") == std::string::npos, "a CR or LF always ends a line");
}

}  // namespace

// The input: the file's bytes; from its end, the size of the short reads and
// the lines to seek back to.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const size_t mostPerRead = provider.ConsumeIntegralInRange<size_t>(1, 64);
  const uint32_t seekSeed = provider.ConsumeIntegral<uint32_t>();
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  nelk::StringSource whole(bytes);
  nelk::LineReader reader(whole);
  const ReadLines read = ReadAll(reader, bytes.size(), true);
  for (const std::string& line : read.lines) CheckLine(line);
  for (size_t i = 1; i < read.offsets.size(); ++i) {
    Expect(read.offsets[i] > read.offsets[i - 1], "offsets grow from line to line");
  }

  ShortReadSource pieces(bytes, mostPerRead);
  nelk::LineReader pieceReader(pieces);
  const ReadLines pieceRead = ReadAll(pieceReader, bytes.size(), false);
  Expect(pieceRead.lines == read.lines, "short reads, without AtEnd, give the same lines");
  Expect(pieceRead.offsets == read.offsets, "short reads give the same offsets");

  ShortReadSource again(bytes, mostPerRead);
  nelk::LineReader pieceByPiece(again);
  const ReadLines joined = ReadAllInPieces(pieceByPiece, mostPerRead);
  Expect(joined.lines == read.lines, "pieces of a line join to the line");
  Expect(joined.offsets == read.offsets, "pieces give the lines' offsets");

  // Kept lines are the lines' first bytes, cut exactly when longer.
  ShortReadSource keptSource(bytes, mostPerRead);
  nelk::LineReader keptReader(keptSource);
  const size_t keep = seekSeed % 80;
  std::string kept;
  for (size_t i = 0; i < read.lines.size(); ++i) {
    Expect(keptReader.Offset() == read.offsets[i], "a kept line starts at the line's offset");
    Expect(keptReader.ReadLineKept(kept, keep), "a kept line is read where a line is");
    Expect(kept == read.lines[i].substr(0, keep), "a kept line is the line's first bytes");
    Expect(keptReader.LastLineCut() == (read.lines[i].size() > keep), "a cut is told exactly");
  }
  Expect(!keptReader.ReadLineKept(kept, keep) && kept.empty(), "no kept line past the end");

  // Back to saved offsets: each gives its line again, and then the lines after it.
  uint32_t seed = seekSeed;
  for (size_t round = 0; round < 4 && !read.lines.empty(); ++round) {
    const size_t i = seed % read.lines.size();
    seed = seed * 1103515245u + 12345u;
    std::string line;
    reader.Seek(read.offsets[i]);
    Expect(reader.ReadLine(line) && line == read.lines[i], "a saved offset reads its line again");
    pieceReader.Seek(read.offsets[i]);
    Expect(pieceReader.ReadLine(line) && line == read.lines[i],
           "a saved offset reads its line again over short reads");
    if (i + 1 < read.lines.size()) {
      Expect(reader.Offset() == read.offsets[i + 1], "after the line, Offset is the next line's");
      Expect(reader.ReadLine(line) && line == read.lines[i + 1], "the next line follows");
    }
  }
  return 0;
}
