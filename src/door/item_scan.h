// The full-text test of item files: does one of a file's lines hold every word?
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "door/word_finder.h"
#include "shared/line_reader.h"

namespace nelk {

/// How much of an item the scanner holds at once.
struct ScanSizes {
  size_t block = 256 * 1024;   // the read buffer of whole lines
  size_t piece = 1024 * 1024;  // a longer line is tested in pieces of this
};

/// Tests item files against the words of one search, reusing one read buffer
/// for every file. Words are in capitals and hold no blank or control byte.
class ItemScanner {
 public:
  explicit ItemScanner(std::vector<std::string> words, ScanSizes sizes = {});

  /// True when one line of the file (lines as the text-file reader gives
  /// them, their letters in capitals as FoldCase makes them) holds every word;
  /// no words match any file.
  /// The file is read in blocks of whole lines, each searched as it stands;
  /// a file holding a NUL byte, or a line longer than a block, is read again
  /// line by line from its start, a long line in pieces that overlap by the
  /// longest word, so that memory stays bounded whatever the line. Failures
  /// of the source (HostError) pass through.
  bool Matches(ByteSource& file);

 private:
  // Whether a line of a block of whole lines, as read, holds every word.
  bool BlockMatches(char* block, size_t size) const;
  bool LineByLine(ByteSource& file);

  std::vector<std::string> words_;
  std::vector<WordFinder> finders_;  // one per word, the rarest first
  ScanSizes sizes_;
  size_t overlap_ = 0;  // the longest word less one: what a piece carries into the next
  std::unique_ptr<char[]> buffer_;
  std::string piece_;   // the line-by-line reading's piece and carry, reused
  size_t capacity_ = 0;
};

}  // namespace nelk
