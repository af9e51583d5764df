// The text-file line reader: lines as the operator's files and items are read.
#include "shared/line_reader.h"

#include <algorithm>
#include <cstring>

namespace nelk {
namespace {

// The first read of a file is small, as most readers want only a line or two
// of it (the builder, the screen files); later reads take large blocks.
constexpr size_t kFirstBlockSize = 4 * 1024;
constexpr size_t kBlockSize = 64 * 1024;
constexpr char kEndOfFile = 26;

// Appends bytes to line leaving out NUL bytes.
void AppendWithoutNuls(std::string& line, const char* begin, const char* end) {
  while (begin < end) {
    const void* nul = std::memchr(begin, '\0', static_cast<size_t>(end - begin));
    const char* stop = nul != nullptr ? static_cast<const char*>(nul) : end;
    line.append(begin, stop);
    begin = stop + (nul != nullptr ? 1 : 0);
  }
}

}  // namespace

LineReader::LineReader(ByteSource& source) : source_(source) {}

// Reads the next block once the buffer is used up; false when no byte is left.
// A byte 26 cuts the data there and nothing after it is read.
bool LineReader::Fill() {
  if (pos_ < end_) return true;
  if (endOfData_) return false;
  bufferStart_ += end_;
  pos_ = end_ = 0;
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

// After the CR that ended a line: passes NULs and one LF.
void LineReader::SkipLineFeed() {
  while (Fill()) {
    const char c = buffer_[pos_];
    if (c == '\n') ++pos_;
    if (c != '\0') return;
    ++pos_;
  }
}

bool LineReader::ReadLine(std::string& line) { return ReadPiece(line) == Piece::kEndOfLine; }

LineReader::Piece LineReader::ReadPiece(std::string& piece, size_t budget) {
  piece.clear();
  size_t passed = 0;
  while (passed < budget && Fill()) {
    const char* begin = buffer_.get() + pos_;
    const char* end = begin + std::min(end_ - pos_, budget - passed);
    const void* found = std::memchr(begin, '\r', static_cast<size_t>(end - begin));
    const char* cr = found != nullptr ? static_cast<const char*>(found) : end;
    AppendWithoutNuls(piece, begin, cr);
    passed += static_cast<size_t>(cr - begin);
    pos_ = static_cast<size_t>(cr - buffer_.get());
    if (found == nullptr) continue;
    ++pos_;
    ++passed;
    const char last = !piece.empty() ? piece.back() : lineKept_ > 0 ? lastKept_ : '\0';
    if (last == '\n') {
      piece += '\r';  // LF CR inside a line
      continue;
    }
    SkipLineFeed();
    lineStart_ = bufferStart_ + pos_;
    lineKept_ = 0;
    return Piece::kEndOfLine;
  }
  if (passed >= budget) {
    if (!piece.empty()) lastKept_ = piece.back();
    lineKept_ += piece.size();
    return Piece::kMore;
  }
  lineStart_ = bufferStart_ + pos_;
  const bool none = piece.empty() && lineKept_ == 0;
  lineKept_ = 0;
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
  endOfData_ = false;
  lineKept_ = 0;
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
