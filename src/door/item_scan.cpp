// The full-text test of item files: does one of a file's lines hold every word?
#include "door/item_scan.h"

#include <string.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "door/search_words.h"
#include "shared/bytes.h"
#include "shared/line_reader.h"

namespace nelk {
namespace {

constexpr char kEndOfFile = 26;

const char* Find(std::string_view text, std::string_view word) {
  return static_cast<const char*>(memmem(text.data(), text.size(), word.data(), word.size()));
}

size_t OffsetOf(std::string_view block, const void* byte) {
  return static_cast<size_t>(static_cast<const char*>(byte) - block.data());
}

// Whether the CR at block[at] ends a line, as the line reader decides: it does
// not when the byte before it is an LF kept in the line, which is every LF
// but the one right after a CR that ended a line. A block starts at the
// file's start or right after a CR that ended a line.
bool EndsLine(std::string_view block, size_t at, bool fileStart) {
  for (;;) {
    if (at == 0 || block[at - 1] != '\n') return true;
    if (at == 1) return !fileStart;  // an LF at the file's start is kept
    if (block[at - 2] != '\r') return false;
    at -= 2;  // the LF was skipped if that CR ended a line
  }
}

}  // namespace

ItemScanner::ItemScanner(std::vector<std::string> words, ScanSizes sizes)
    : words_(std::move(words)), sizes_(sizes) {
  for (const std::string& word : words_) overlap_ = std::max(overlap_, word.size() - 1);
}

// The block is whole lines in capitals without NUL bytes. Every line holding
// the first word is found by the stretch between the CRs around it; a word
// holds no CR, so every occurrence lies in one stretch.
std::optional<bool> ItemScanner::BlockMatches(std::string_view block, bool fileStart) const {
  for (const std::string& word : words_) {
    if (Find(block, word) == nullptr) return false;  // no line of the block can hold it
  }
  if (words_.size() == 1) return true;
  size_t from = 0;
  while (from < block.size()) {
    const char* hit = Find(block.substr(from), words_.front());
    if (hit == nullptr) return false;
    const size_t at = OffsetOf(block, hit);
    const void* before = memrchr(block.data() + from, '\r', at - from);
    const size_t start = before != nullptr ? OffsetOf(block, before) + 1 : from;
    const void* after = memchr(hit, '\r', block.size() - at);
    const size_t end = after != nullptr ? OffsetOf(block, after) : block.size();
    // The stretch is a whole line when the CRs around it end lines; else an
    // LF CR joins it to its neighbour and the line reader must decide.
    if ((start > 0 && !EndsLine(block, start - 1, fileStart)) ||
        (end < block.size() && !EndsLine(block, end, fileStart))) {
      return std::nullopt;
    }
    if (HoldsAllWords(block.substr(start, end - start), words_)) return true;
    from = end + 1;
  }
  return false;
}

// Each line as the line reader gives it, in pieces of a bounded size: the
// words found in the pieces of a line so far are kept, and each piece is
// searched together with the end of the one before, so that a word across
// two pieces is found too.
bool ItemScanner::LineByLine(ByteSource& file) {
  file.Seek(0);
  LineReader lines(file);
  piece_.clear();
  std::vector<bool> found(words_.size(), false);
  size_t stillMissing = words_.size();
  std::string piece;
  for (;;) {
    const LineReader::Piece got = lines.ReadPiece(piece, sizes_.piece);
    if (got == LineReader::Piece::kNone) return false;
    // Words hold no blanks, so the line's outer blanks need no trimming.
    UpperCase(piece);
    piece_ += piece;
    for (size_t i = 0; i < words_.size(); ++i) {
      if (!found[i] && Find(piece_, words_[i]) != nullptr) {
        found[i] = true;
        --stillMissing;
      }
    }
    // Without words any line matches; NULs alone, so far, make none yet.
    if (stillMissing == 0 && (got == LineReader::Piece::kEndOfLine || !piece_.empty())) {
      piece_.clear();
      return true;
    }
    if (got == LineReader::Piece::kEndOfLine) {
      std::fill(found.begin(), found.end(), false);
      stillMissing = words_.size();
      piece_.clear();
    } else if (piece_.size() > overlap_) {
      piece_.erase(0, piece_.size() - overlap_);
    }
  }
}

bool ItemScanner::Matches(ByteSource& file) {
  if (words_.empty()) return LineByLine(file);
  if (capacity_ == 0) {
    buffer_ = std::make_unique_for_overwrite<char[]>(sizes_.block);
    capacity_ = sizes_.block;
  }
  size_t held = 0;  // bytes at the buffer's start not searched yet: part of a line
  bool atEnd = false;
  bool fileStart = true;
  while (!atEnd) {
    // A line longer than the buffer is read in pieces instead.
    if (held == capacity_) return LineByLine(file);
    char* fresh = buffer_.get() + held;
    size_t got = file.Read(fresh, capacity_ - held);
    atEnd = got == 0;
    if (const void* eof = memchr(fresh, kEndOfFile, got)) {
      got = static_cast<size_t>(static_cast<const char*>(eof) - fresh);
      atEnd = true;
    }
    // The line reader drops NULs, which may join a word's letters.
    if (memchr(fresh, '\0', got) != nullptr) return LineByLine(file);
    held += got;
    size_t lines = held;  // at the end every byte held is the last line
    if (!atEnd) {
      const void* lastReturn = memrchr(buffer_.get(), '\r', held);
      if (lastReturn == nullptr) continue;  // no line ends yet: read on
      lines = static_cast<size_t>(static_cast<const char*>(lastReturn) - buffer_.get()) + 1;
    }
    UpperCase(buffer_.get(), lines);
    const std::string_view block(buffer_.get(), lines);
    // Words may share a line across blocks only if the block's last CR is
    // joined to the next line by an LF CR; the line reader decides that.
    if (words_.size() > 1 && !atEnd && !EndsLine(block, lines - 1, fileStart)) {
      return LineByLine(file);
    }
    const std::optional<bool> found = BlockMatches(block, fileStart);
    if (!found) return LineByLine(file);
    if (*found) return true;
    memmove(buffer_.get(), buffer_.get() + lines, held - lines);
    held -= lines;
    fileStart = false;
  }
  return false;
}

}  // namespace nelk
