// DIR.FIL as the builder reads it: every row counted, only absolute directory paths taken.
#include "builder/dir_file_check.h"

#include "platform/host_file.h"
#include "shared/bytes.h"
#include "shared/directory_list.h"

namespace nelk {
namespace {

// Turns directory lines into a list whose positions serve as directory numbers. Each line is
// parsed, given the current drive if it starts with a separator, then tested for a drive and root.
// A failing path is logged and leaves an empty entry.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::optional<std::string> BuilderPathOf(std::string_view line, char currentDrive) {
  std::optional<DirectoryEntry> entry = ParseDirectoryLine(line);
  if (!entry) return std::nullopt;
  std::string path = std::move(entry->path);
  if (IsSeparator(path.front())) path.insert(0, {currentDrive, ':'});
  return path;
}

bool IsAbsoluteDirectory(std::string_view path) {
  return path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]);
}

std::string IllegalDirectoryLine(int row, std::string_view path) {
  std::string line = "Illegal directory name in file DIR.FIL at row" + FormatNumber(row) + " : ";
  line.append(path);
  return line;
}

std::string CutRowLine(int row) {
  return "Warning: line cut in file DIR.FIL at row" + FormatNumber(row) + " after " +
         std::to_string(kDirectoryLineBytes) + " bytes";
}

CheckedDirectories CheckDirectoryLines(LineReader& lines, char currentDrive,
                                       const BuilderLog& log) {
  CheckedDirectories result;
  int row = 0;
  std::string line;
  // Testing the size first keeps a full list from consuming another line.
  while (static_cast<int>(result.paths.size()) < kMostBuilderDirectories &&
         lines.ReadLineKept(line, kDirectoryLineBytes)) {
    // Counted before any skip, so if row 1 defines no directory, row 2 is logged as 2 but becomes
    // directory 1.
    ++row;
    if (lines.LastLineCut()) log(CutRowLine(row));
    std::optional<std::string> path = BuilderPathOf(line, currentDrive);
    if (!path) continue;
    if (IsAbsoluteDirectory(*path)) {
      result.paths.push_back(std::move(*path));
    } else {
      log(IllegalDirectoryLine(row, *path));
      result.paths.emplace_back();
      result.rejected = true;
    }
  }
  return result;
}

CheckedDirectories ReadDirFile(const DosDrives& drives) {
  HostFile file = HostFile::OpenForRead(drives, "dir.fil");
  SourceOf<HostFile> source(file);
  LineReader lines(source);
  return CheckDirectoryLines(lines, drives.currentDrive, BuilderLogFile(drives));
}

}  // namespace nelk
