// Fuzzes the builder's DIR.FIL check: CheckDirectoryLines and BuilderPathOf on any DIR.FIL.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "builder/dir_file_check.h"
#include "fuzz_check.h"
#include "fuzz_text.h"
#include "shared/line_reader.h"

namespace {

using nelk::fuzz::Expect;

constexpr char kCurrentDrive = 'C';

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dirFile(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = nelk::fuzz::FileLines(dirFile);

  // Each line alone: what the check takes of it, up to the 254th directory
  // (the lines after it are not read).
  constexpr size_t kMost = nelk::kMostBuilderDirectories;
  // A rejected row keeps its number: it is an empty place among the taken.
  std::vector<std::optional<std::string>> taken;
  std::vector<std::string> rejected;  // their log lines, rows counted from 1
  int row = 0;
  for (const std::string& line : lines) {
    if (taken.size() == kMost) break;
    ++row;
    const std::optional<std::string> path = nelk::BuilderPathOf(line, kCurrentDrive);
    if (!path) continue;
    Expect(path->back() == '\\', "a builder path ends in a backslash");
    Expect(path->front() != '\\' && path->front() != '/',
           "a path from the drive's root is given its drive");
    if (nelk::IsAbsoluteDirectory(*path)) {
      taken.push_back(*path);
    } else {
      rejected.push_back(nelk::IllegalDirectoryLine(row, *path));
      taken.emplace_back();
    }
  }

  // The whole file, as the builder reads DIR.FIL.
  nelk::StringSource source(dirFile);
  nelk::LineReader reader(source);
  std::vector<std::string> logged;
  const nelk::BuilderLog log = [&](std::string_view text) { logged.emplace_back(text); };
  const nelk::CheckedDirectories checked = nelk::CheckDirectoryLines(reader, kCurrentDrive, log);

  Expect(checked.paths == taken,
         "the directories taken are the file's absolute paths in order, rejected rows kept");
  Expect(logged == rejected, "every rejected line read is logged once, with its row");
  Expect(checked.rejected == !logged.empty(), "the error mark is set when a line was logged");
  for (const std::string& text : logged) {
    Expect(text.starts_with("Illegal directory name in file DIR.FIL at row"),
           "a rejected line is logged as an illegal directory name");
  }
  return 0;
}
