// Fuzzes the DIR.FIL line parser: ParseDirectoryLine on any line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shared/directory_list.h"

namespace {

using nelk::fuzz::Expect;

}  // namespace

// The input bytes are the line as they stand, so NUL, line ends and high bytes reach the parser
// too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<nelk::DirectoryEntry> entry = nelk::ParseDirectoryLine(line);

  const size_t start = line.find_first_not_of(' ');
  // The npos test comes first because an empty or all-blank line has no byte at start to look at.
  const bool pathless = start == std::string_view::npos || line[start] == ';';
  Expect(entry.has_value() != pathless, "a line is an entry exactly when a path begins it");
  if (!entry) return 0;

  const std::string& path = entry->path;
  Expect(!path.empty() && path.back() == '\\', "an entry's path ends in a backslash");
  Expect(path.find_first_of(" ;") == std::string::npos, "a path holds no blank and no ';'");
  // The closing backslash is left out of the comparison, as the line need not hold it: for "
  // C:\AB ;x", start is 2 and a path "C:\AB\" is compared as "C:\AB". The check above ensures
  // start is a real offset here.
  const std::string_view written = std::string_view(path).substr(0, path.size() - 1);
  Expect(line.substr(start, written.size()) == written, "the path is where the line begins");

  const std::string& description = entry->description;
  Expect(description.find(';') == std::string::npos, "a description holds no comment");
  Expect(description.empty() || (description.front() != ' ' && description.back() != ' '),
         "a description is trimmed");
  if (!description.empty()) {
    Expect(line.find(description) != std::string_view::npos, "the description is of the line");
  }
  return 0;
}
