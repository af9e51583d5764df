// The text-file line reader: lines as the operator's files and items are read.
#include "shared/line_reader.h"

#include <algorithm>
#include <cstring>

namespace nelk {
namespace {

// The offset in text of a byte found in it.
size_t OffsetIn(std::string_view text, const void* byte) {
  return static_cast<size_t>(static_cast<const char*>(byte) - text.data());
}

// The first read of a file is small, as most readers want only a line or two
// of it (the builder, the screen files); later reads take large blocks.
constexpr size_t kFirstBlockSize = 4 * 1024;
constexpr size_t kBlockSize = 64 * 1024;
constexpr char kEndOfFile = 26;

// The first byte at or after begin that is not NUL, or end. Runs of NULs
// (a sparse file's holes) are passed a page at a time by the library's
// compare, not byte by byte.
const char* PastNuls(const char* begin, const char* end) {
  static constexpr char kZeros[4096] = {};
  while (static_cast<size_t>(end - begin) >= sizeof kZeros &&
         std::memcmp(begin, kZeros, sizeof kZeros) == 0) {
    begin += sizeof kZeros;
  }
  while (begin < end && *begin == '\0') ++begin;
  return begin;
}

// Appends bytes to line leaving out NUL bytes.
void AppendWithoutNuls(std::string& line, const char* begin, const char* end) {
  while (begin < end) {
    const void* nul = std::memchr(begin, '\0', static_cast<size_t>(end - begin));
    const char* stop = nul != nullptr ? static_cast<const char*>(nul) : end;
    line.append(begin, stop);
    begin = nul != nullptr ? PastNuls(stop, end) : end;
  }
}

}  // namespace

size_t FindLineEnd(std::string_view text, size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  // The first LF, then a CR before it: each search runs over no more than it must.
  const std::string_view rest = text.substr(from);
  const void* lf = std::memchr(rest.data(), '\n', rest.size());
  const size_t until = lf != nullptr ? OffsetIn(rest, lf) : rest.size();
  const void* cr = std::memchr(rest.data(), '\r', until);
  const size_t end = cr != nullptr ? OffsetIn(rest, cr) : until;
  return end == rest.size() ? std::string_view::npos : from + end;
}

LineReader::LineReader(ByteSource& source) : source_(source) {}

// Reads the next block once the buffer is used up; false when no byte is left.
// A byte 26 cuts the data there and nothing after it is read.
bool LineReader::Fill() {
  if (pos_ < end_) return true;
  if (endOfData_) return false;
  bufferStart_ += end_;
  pos_ = end_ = 0;
  nextCr_ = nextLf_ = kUnknown;
  const size_t size = capacity_ == 0 ? kFirstBlockSize : kBlockSize;
  if (capacity_ < size) {
    buffer_ = std::make_unique_for_overwrite<char[]>(size);
    capacity_ = size;
  }
  const size_t n = source_.Read(buffer_.get(), capacity_);
  if (n == 0) {
    endOfData_ = true;
    return false;
  }
  end_ = n;
  if (const void* eof = std::memchr(buffer_.get(), kEndOfFile, n)) {
    end_ = static_cast<size_t>(static_cast<const char*>(eof) - buffer_.get());
    endOfData_ = true;
  }
  return end_ > 0;
}

// After the CR or LF that ended a line: passes NULs and the other byte of a
// CR LF or LF CR pair.
void LineReader::SkipPairedEnd(char ended) {
  const char pair = ended == '\r' ? '\n' : '\r';
  while (Fill()) {
    const char c = buffer_[pos_];
    if (c == pair) ++pos_;
    if (c != '\0') return;
    ++pos_;
  }
}

// Where the next CR or LF of the buffer is at or after pos_ (end_ when none).
// The places found are kept until the reading passes them, so that a block
// of many short lines of only one kind of line end is searched once.
size_t LineReader::NextLineEnd() {
  if (nextCr_ == kUnknown || nextCr_ < pos_) {
    const void* cr = std::memchr(buffer_.get() + pos_, '\r', end_ - pos_);
    nextCr_ = cr != nullptr ? static_cast<size_t>(static_cast<const char*>(cr) - buffer_.get())
                            : end_;
  }
  if (nextLf_ == kUnknown || nextLf_ < pos_) {
    const void* lf = std::memchr(buffer_.get() + pos_, '\n', end_ - pos_);
    nextLf_ = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - buffer_.get())
                            : end_;
  }
  return std::min(nextCr_, nextLf_);
}

bool LineReader::ReadLine(std::string& line) { return ReadPiece(line) == Piece::kEndOfLine; }

bool LineReader::ReadLineKept(std::string& line, size_t keep) {
  lastCut_ = false;
  // The pieces are read until `keep` bytes are held, as NULs pass
  // uncounted; each passes a block at least, so that a run of NULs takes
  // few of them. What a piece brings past `keep` is cut off again. The
  // first piece, nearly always the whole line, is read into line itself.
  Piece got = ReadPiece(line, std::max(keep, kBlockSize));
  std::string piece;
  while (got == Piece::kMore && line.size() < keep) {
    got = ReadPiece(piece, std::max(keep - line.size(), kBlockSize));
    line += piece;
  }
  if (line.size() > keep) {
    line.resize(keep);
    lastCut_ = true;
  }
  if (got == Piece::kMore) got = SkipRestOfLine();
  return got == Piece::kEndOfLine;
}

// Passes the rest of the current line as ReadPiece would read it, holding
// none of it; lastCut_ tells whether a byte other than NUL was in it. While
// the file's charset is undecided, the rest may hold the byte above 127 that
// decides it, for every line after: from there it is read as text.
LineReader::Piece LineReader::SkipRestOfLine() {
  while (Fill()) {
    const size_t lineEnd = NextLineEnd();
    if (!held_.empty() || (charset_.charset() == TextCharset::kUndecided &&
                           FindHighByte(buffer_.get() + pos_, lineEnd - pos_) < lineEnd - pos_)) {
      return SkipAsText();
    }
    if (!lastCut_) {
      const char* stop = buffer_.get() + lineEnd;
      lastCut_ = PastNuls(buffer_.get() + pos_, stop) != stop;
    }
    pos_ = lineEnd;
    if (lineEnd == end_) continue;
    SkipPairedEnd(buffer_[pos_++]);
    lineStart_ = bufferStart_ + pos_;
    lineKept_ = 0;
    return Piece::kEndOfLine;
  }
  lineStart_ = bufferStart_ + pos_;
  const bool none = lineKept_ == 0 && !lastCut_;
  lineKept_ = 0;
  return none ? Piece::kNone : Piece::kEndOfLine;
}

// Passes the rest of the current line in pieces of text, held one at a time,
// until the charset is decided and no character is held; then as raw bytes.
LineReader::Piece LineReader::SkipAsText() {
  std::string piece;
  Piece got = Piece::kMore;
  while (got == Piece::kMore &&
         (!held_.empty() || charset_.charset() == TextCharset::kUndecided)) {
    got = ReadPiece(piece, kBlockSize);
    if (!piece.empty()) lastCut_ = true;
  }
  if (got == Piece::kMore) return SkipRestOfLine();
  // Bytes passed over before the pieces make the line one.
  return got == Piece::kNone && lastCut_ ? Piece::kEndOfLine : got;
}

// A piece as the buffer gave it, in the file's text: a UTF-8 file's turned
// into CP437. When the line goes on after the piece, a character its end
// cuts is held back, to come first in the next piece.
void LineReader::AsText(std::string& piece, bool goesOn) {
  if (charset_.charset() == TextCharset::kCp437) return;
  const size_t cut = goesOn ? charset_.CutCharacter(piece) : 0;
  const size_t whole = piece.size() - cut;
  const size_t size = charset_.ToText(piece.data(), whole, atFileStart_);
  // A file that turned out CP437 here keeps the cut bytes as they are.
  if (charset_.charset() != TextCharset::kCp437) {
    held_.assign(piece, whole, cut);
    piece.resize(size);
  }
  if (whole > 0 || !goesOn) atFileStart_ = false;
}

LineReader::Piece LineReader::ReadPiece(std::string& piece, size_t budget) {
  // A character the previous piece's end cut comes first; its bytes count
  // against the budget, yet at least one byte more is passed.
  piece.assign(held_);
  const size_t held = held_.size();
  held_.clear();
  size_t passed = std::min(held, budget - 1);
  while (passed < budget && Fill()) {
    const size_t lineEnd = NextLineEnd();
    const size_t stop = std::min(lineEnd, pos_ + std::min(end_ - pos_, budget - passed));
    AppendWithoutNuls(piece, buffer_.get() + pos_, buffer_.get() + stop);
    passed += stop - pos_;
    pos_ = stop;
    if (stop != lineEnd || lineEnd == end_) continue;
    const char ended = buffer_[pos_++];
    ++passed;
    SkipPairedEnd(ended);
    lineStart_ = bufferStart_ + pos_;
    lineKept_ = 0;
    AsText(piece, false);
    return Piece::kEndOfLine;
  }
  if (passed >= budget) {
    lineKept_ += piece.size() - held;  // the held bytes were counted with their piece
    AsText(piece, true);
    return Piece::kMore;
  }
  lineStart_ = bufferStart_ + pos_;
  const bool none = piece.empty() && lineKept_ == 0;
  lineKept_ = 0;
  AsText(piece, false);
  return none ? Piece::kNone : Piece::kEndOfLine;
}

bool LineReader::AtEnd() {
  while (Fill()) {
    if (buffer_[pos_] != '\0') return false;
    ++pos_;
  }
  return true;
}

uint64_t LineReader::Offset() const { return lineStart_; }

void LineReader::Seek(uint64_t offset) {
  source_.Seek(offset);
  bufferStart_ = offset;
  lineStart_ = offset;
  pos_ = end_ = 0;
  nextCr_ = nextLf_ = kUnknown;
  endOfData_ = false;
  lineKept_ = 0;
  held_.clear();
  atFileStart_ = offset == 0;
}

size_t LineReader::TextOfLines(char* lines, size_t size, uint64_t offset) {
  return charset_.ToText(lines, size, offset == 0);
}

size_t StringSource::Read(char* buffer, size_t size) {
  if (pos_ >= bytes_.size()) return 0;
  const size_t n = std::min(size, bytes_.size() - static_cast<size_t>(pos_));
  std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

void StringSource::Seek(uint64_t offset) { pos_ = offset; }

}  // namespace nelk
