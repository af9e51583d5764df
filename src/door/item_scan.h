// The full-text test of item files: does one of a file's lines hold every word?
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/line_reader.h"

namespace nelk {

/// Tests item files against the words of one search, reusing one read buffer
/// for every file. Words are in capitals and hold no blank or control byte.
class ItemScanner {
 public:
  explicit ItemScanner(std::vector<std::string> words);

  /// True when one line of the file (lines as the text-file reader gives
  /// them, a to z in capitals) holds every word; no words match any file.
  /// The file is read in large blocks of whole lines, each searched as it
  /// stands; a file holding a NUL byte, or an LF CR pair (which the line
  /// reader keeps inside a line) where it may matter, is read again line by
  /// line from its start. Failures of the source (HostError) pass through.
  bool Matches(ByteSource& file);

 private:
  // True or false for a block of whole lines; nothing when an LF CR joins
  // lines there, so that the file must be read line by line.
  std::optional<bool> BlockMatches(std::string_view block, bool fileStart) const;
  bool LineByLine(ByteSource& file) const;

  std::vector<std::string> words_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
};

}  // namespace nelk
