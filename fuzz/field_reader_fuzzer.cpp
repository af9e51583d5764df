// Fuzzes the operator files' field reader: TakeField and FieldReader over a LineReader.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/field_reader.h"
#include "fuzz_check.h"
#include "fuzz_text.h"
#include "shared/line_reader.h"

namespace {

using nelk::fuzz::Expect;

void CheckSplit(std::string_view line) {
  const nelk::FieldSplit split = nelk::TakeField(line);
  Expect(split.field.size() <= line.size(), "a field is no longer than its line");
  Expect(line.find(split.field) != std::string_view::npos, "a field is taken from its line");
  if (split.rest) {
    Expect(split.rest->size() < line.size(), "what is left of a line is shorter than it");
    Expect(line.ends_with(*split.rest), "what is left of a line is its end");
  }
  const size_t start = line.find_first_not_of(' ');
  if (start != std::string_view::npos && line[start] != '"') {
    Expect(split.field.find(',') == std::string::npos, "an unquoted field holds no comma");
    Expect(split.field.empty() || (split.field.front() != ' ' && split.field.back() != ' '),
           "an unquoted field has no blanks around it");
  }
}

bool SuffixOfAny(const std::vector<std::string>& lines, std::string_view text) {
  for (const std::string& line : lines) {
    if (line.ends_with(text)) return true;
  }
  return false;
}

bool PartOfAny(const std::vector<std::string>& lines, std::string_view text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// The input: the file's body, and in its last eight bytes the order of reads
// (bit n set: read n is a field, else a whole line, repeated every 64 reads;
// 0xAA bytes read as the prompt-line loader does: a line, then a field).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const uint64_t pattern = provider.ConsumeIntegral<uint64_t>();
  const std::string body = provider.ConsumeRemainingBytesAsString();

  const std::vector<std::string> lines = nelk::fuzz::FileLines(body);
  for (const std::string& line : lines) CheckSplit(line);

  nelk::StringSource source(body);
  nelk::LineReader reader(source);
  nelk::FieldReader fields(reader);
  // Each read takes a physical line or a part of one strictly shorter than
  // the line it came from, so the reads must end within this many.
  size_t bytesInLines = 0;
  for (const std::string& line : lines) bytesInLines += line.size();
  const size_t mostReads = lines.size() + bytesInLines + 1;
  size_t reads = 0;
  for (std::string text;; ++reads) {
    Expect(reads <= mostReads, "reading fields and lines comes to the end of the file");
    const bool asField = ((pattern >> (reads % 64)) & 1) != 0;
    if (asField) {
      if (!fields.ReadField(text)) break;
      Expect(PartOfAny(lines, text), "a field comes from a line of the file");
    } else {
      if (!fields.ReadLine(text)) break;
      Expect(SuffixOfAny(lines, text), "a line read is a line of the file or its end");
    }
  }
  Expect(reads >= lines.size(), "no line of the file is passed over");
  std::string after;
  Expect(!fields.ReadLine(after) && !fields.ReadField(after), "the end of the file stays the end");
  return 0;
}
