// Operator files read as whole lines and as fields (prompt lines, colours, the caller file).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/line_reader.h"

namespace nelk {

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
class FieldReader {
 public:
  explicit FieldReader(LineReader& lines) : lines_(lines) {}

  /// The next whole line. False at the end of the file.
  bool ReadLine(std::string& line);
  /// The next field. False at the end of the file.
  bool ReadField(std::string& field);

 private:
  LineReader& lines_;
  std::optional<std::string> rest_;
};

}  // namespace nelk
