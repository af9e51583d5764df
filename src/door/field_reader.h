// Operator files read as whole lines and as fields (prompt lines, colours, the caller file).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shared/line_reader.h"

namespace nelk {

struct Call;

/// The most of a line the door keeps from an operator's file (a screen line,
/// a prompt line, a field); the text viewer shows as much of an item's line.
inline constexpr size_t kScreenLineBytes = 64 * 1024;

/// One field taken from the front of a physical line, and what is left of
/// that line to be read next (nothing when the field ended with the line).
struct FieldSplit {
  std::string field;
  std::optional<std::string> rest;
};

/// Takes the field at the front of a line: leading blanks skipped; a field
/// beginning with a double quote runs to the next double quote (commas and
/// blanks inside belong to it) and the blanks after it are skipped; any other
/// field runs to the first comma or the end of the line, trailing blanks
/// dropped. A comma after the field is taken with it; the text after it (or
/// after a closing quote followed by other text) is the rest.
FieldSplit TakeField(std::string_view line);

/// Reads a text file as whole lines and fields mixed: after a field, the rest
/// of its physical line is what the next read (line or field) begins with.
/// Of a physical line no more than `keep` bytes are kept; for each line cut
/// so, the notice is given its number (from 1).
class FieldReader {
 public:
  using CutNotice = std::function<void(size_t lineNumber)>;

  explicit FieldReader(LineReader& lines, size_t keep = kScreenLineBytes, CutNotice onCut = {})
      : lines_(lines), keep_(keep), onCut_(std::move(onCut)) {}

  /// The next whole line. False at the end of the file.
  bool ReadLine(std::string& line);
  /// The next field. False at the end of the file.
  bool ReadField(std::string& field);
  /// True when nothing is left to read.
  bool AtEnd();

 private:
  bool ReadPhysicalLine(std::string& line);

  LineReader& lines_;
  const size_t keep_;
  const CutNotice onCut_;
  size_t lineNumber_ = 0;
  std::optional<std::string> rest_;
};

/// A notice that writes "Line cut: " with the file's name and the line's
/// number to the door's log, once a call for each such line, so that the
/// sysop learns of a line too long.
FieldReader::CutNotice LogCutLines(Call& call, std::string fileName);

}  // namespace nelk
