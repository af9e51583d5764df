// The full-text test of item files: does one of a file's lines hold every word?
#include "door/item_scan.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "door/words_on_one_line.h"
#include "shared/bytes.h"
#include "shared/line_reader.h"
#include "shared/utf8_text.h"

namespace nelk {
namespace {

constexpr char kEndOfFile = 26;

const char* Find(std::string_view text, std::string_view word) {
  return static_cast<const char*>(memmem(text.data(), text.size(), word.data(), word.size()));
}

size_t OffsetOf(std::string_view block, const void* byte) {
  return static_cast<size_t>(static_cast<const char*>(byte) - block.data());
}

// The offset of the last CR or LF in text, or npos: a line ends at either.
// The second byte is looked for only after the first one found, so that
// neither search runs over more than it must.
size_t LastLineEnd(std::string_view text) {
  const void* cr = memrchr(text.data(), '\r', text.size());
  const size_t from = cr != nullptr ? OffsetOf(text, cr) + 1 : 0;
  const void* lf = memrchr(text.data() + from, '\n', text.size() - from);
  if (lf != nullptr) return OffsetOf(text, lf);
  return cr != nullptr ? from - 1 : std::string_view::npos;
}

}  // namespace

ItemScanner::ItemScanner(std::vector<std::string> words, ScanSizes sizes)
    : words_(std::move(words)), sizes_(sizes) {
  for (const std::string& word : words_) {
    overlap_ = std::max(overlap_, word.size() - 1);
    finders_.emplace_back(word);
  }
  // The lines of a block are found by the word that is rarest in ordinary text.
  std::stable_sort(finders_.begin(), finders_.end(), [](const WordFinder& a, const WordFinder& b) {
    return a.commonness() < b.commonness();
  });
}

// The block is whole lines without NUL bytes, as read.
bool ItemScanner::BlockMatches(char* block, size_t size) const {
  return OneLineHoldsAll(std::string_view(block, size), finders_);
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
    FoldCase(piece);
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
  // A UTF-8 item's lines are searched as the line reader gives them, in
  // CP437; until its first byte above 127 both are the same bytes.
  FileCharset charset;
  bool atFileStart = true;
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
      const size_t lastEnd = LastLineEnd(std::string_view(buffer_.get(), held));
      if (lastEnd == std::string_view::npos) continue;  // no line ends yet: read on
      lines = lastEnd + 1;
    }
    const size_t text = charset.ToText(buffer_.get(), lines, atFileStart);
    atFileStart = false;
    if (BlockMatches(buffer_.get(), text)) return true;
    memmove(buffer_.get(), buffer_.get() + lines, held - lines);
    held -= lines;
  }
  return false;
}

}  // namespace nelk
