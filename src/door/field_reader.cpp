// Operator files read as whole lines and as fields (prompt lines, colours, the caller file).
#include "door/field_reader.h"

#include "door/log.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

// What follows a field that ended at position `at` of the line.
std::optional<std::string> RestAfter(std::string_view line, size_t at) {
  if (at >= line.size()) return std::nullopt;
  if (line[at] == ',') ++at;
  return std::string(line.substr(at));
}

}  // namespace

FieldSplit TakeField(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {"", std::nullopt};
  if (line[start] == '"') {
    const size_t close = line.find('"', start + 1);
    if (close == std::string_view::npos) return {std::string(line.substr(start + 1)), std::nullopt};
    const size_t after = line.find_first_not_of(' ', close + 1);
    return {std::string(line.substr(start + 1, close - start - 1)),
            after == std::string_view::npos ? std::nullopt : RestAfter(line, after)};
  }
  const size_t comma = line.find(',', start);
  const std::string_view text = line.substr(start, comma == std::string_view::npos ? comma : comma - start);
  return {TrimRight(text), comma == std::string_view::npos ? std::nullopt : RestAfter(line, comma)};
}

bool FieldReader::ReadLine(std::string& line) {
  if (rest_) {
    line = std::move(*rest_);
    rest_.reset();
    return true;
  }
  return ReadPhysicalLine(line);
}

bool FieldReader::ReadPhysicalLine(std::string& line) {
  if (!lines_.ReadLineKept(line, keep_)) return false;
  ++lineNumber_;
  if (lines_.LastLineCut() && onCut_) onCut_(lineNumber_);
  return true;
}

bool FieldReader::AtEnd() { return !rest_ && lines_.AtEnd(); }

bool FieldReader::ReadField(std::string& field) {
  std::string line;
  if (!ReadLine(line)) return false;
  FieldSplit split = TakeField(line);
  field = std::move(split.field);
  rest_ = std::move(split.rest);
  return true;
}

FieldReader::CutNotice LogCutLines(Call& call, std::string fileName) {
  return [&call, fileName = std::move(fileName)](size_t lineNumber) {
    // The menu and the area list are read again at every showing.
    WriteLogOnce(call, "Line cut: " + fileName + " line " + std::to_string(lineNumber));
  };
}

}  // namespace nelk
