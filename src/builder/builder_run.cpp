// The build run: every directory searched, its items read and their records written to BASE.FIL.
#include "builder/builder_run.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "builder/builder_log.h"
#include "builder/builder_texts.h"
#include "builder/dir_file_check.h"
#include "builder/item_file_reader.h"
#include "platform/dir_search.h"
#include "platform/host_error.h"
#include "platform/host_file.h"
#include "platform/item_library.h"
#include "platform/signals.h"
#include "shared/directory_list.h"
#include "shared/index_record.h"

namespace nelk {
namespace {

constexpr size_t kMostNamesPerDirectory = 1100;
constexpr int kStatusRow = 21;
constexpr int kItemsInDirRow = 23;
constexpr int kTotalRow = 24;

// The bits of the run's error mark.
constexpr int kTextfileErrors = 1;
constexpr int kDirFileErrors = 2;

// Names beside the items that are the door's own screens, never items.
constexpr std::string_view kExcludedNames[] = {"HELP_A.TXT", "HELP_B.TXT", "AREAS_A.TXT",
                                               "AREAS_B.TXT"};

// A directory of the run that could not be opened: as the run names it, its
// host path, and the host's reason.
struct UnopenedDirectory {
  std::string name;
  std::string hostPath;
  std::string reason;
};

struct Run {
  const BuildContext& context;
  ItemMode mode;
  BuilderScreen& screen;
  IndexWriter index;
  ItemFileReader items{mode};
  ItemLibrary library{};  // the directories to index, resolved once for the run
  bool letters = false;   // keys carry the directory letter (DIR.FIL was found)
  int total = 0;          // names found in all directories so far
  int errorMark = 0;
  bool errorLogged = false;  // an error row went to NELKKEY.LOG
  std::vector<UnopenedDirectory> unopened{};
};

// One listed file and what it gave.
struct ListedItem {
  std::string name;
  bool excluded = false;
  ItemLines lines;
};

void StopOnSignal() {
  if (const int signal = TakeSignal()) throw BuildInterrupted{signal};
}

// An error row: logged, the summary's mark set (some errors have none).
void LogError(Run& run, std::string_view line, int mark) {
  AppendBuilderLog(run.context.drives, line);
  run.errorMark |= mark;
  run.errorLogged = true;
}

// A warning row: logged only; the run still ends without errors.
void LogWarning(const Run& run, std::string_view line) {
  AppendBuilderLog(run.context.drives, line);
}

// A row that tells how the run goes on, left out of a quiet run.
void ShowProgress(const Run& run, int row, std::string_view text) {
  if (!run.context.quiet) run.screen.WriteRow(row, text);
}

// The directory as messages name it: DIR.FIL's path, or for the current
// directory (the empty path) its host path and why it is the one indexed.
std::string NamedDirectory(const std::string& path) {
  return path.empty() ? CurrentDirectoryName(WorkingDirectory()) : path;
}

bool IsExcluded(std::string_view name) {
  return std::find(std::begin(kExcludedNames), std::end(kExcludedNames), name) !=
         std::end(kExcludedNames);
}

// The directory's item files, at most 1100; files whose names the index
// cannot hold, and links that are no items, are logged instead.
DirSearchResult SearchItems(Run& run, const std::string& path) {
  DirSearchResult found =
      SearchDirectory(run.context.drives, run.library, path, ItemExtension(run.mode));
  for (const std::string& misfit : found.misfits) {
    LogError(run, MisfitLogLine(path, misfit), kTextfileErrors);
  }
  for (const std::string& link : found.strayLinks) {
    LogError(run, StrayLinkLogLine(path, link), kTextfileErrors);
  }
  for (const std::string& entry : found.notRegular) {
    LogError(run, NotRegularLogLine(path, entry), kTextfileErrors);
  }
  if (found.files.size() > kMostNamesPerDirectory) {
    LogWarning(run, CutDirectoryLogLine(NamedDirectory(path), found.files.size(),
                                        kMostNamesPerDirectory));
    found.files.resize(kMostNamesPerDirectory);
  }
  return found;
}

void ShowCounts(Run& run, int count) {
  run.total += count;
  if (run.letters) ShowProgress(run, kItemsInDirRow, ItemsInDirText(count));
  ShowProgress(run, kTotalRow, TotalItemsText(run.total));
}

// Each file is opened by its name on disk relative to the directory the
// search opened, which its DOS path would find only after looking up every
// part again.
std::vector<ListedItem> ReadItems(Run& run, const std::string& path, const DirSearchResult& found) {
  const std::vector<FoundFile>& files = found.files;
  std::vector<ListedItem> items;
  items.reserve(files.size());
  std::string row;  // the status row of one item after another, in one room
  for (const FoundFile& file : files) {
    if (IsExcluded(file.name)) {
      items.push_back({file.name, true, {}});
      continue;
    }
    StopOnSignal();
    SetReadingText(row, path, file.name);
    ShowProgress(run, kStatusRow, row);
    items.push_back(
        {file.name, false, run.items.Read(run.library, found.directory, file.hostName)});
  }
  return items;
}

std::vector<std::string> NamesOf(const std::vector<FoundFile>& files) {
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const FoundFile& file : files) names.push_back(file.name);
  return names;
}

// The key of an item of directory n: its letter and the name, or the name
// alone without DIR.FIL. Past the lettered directories there is no key.
std::string RecordKey(const Run& run, int directory, const std::string& name) {
  if (!run.letters) return name;
  if (directory > kLastLetteredDirectory) {
    throw HostError(error_number::kIllegalValue,
                    "directory " + std::to_string(directory) + " of DIR.FIL has no letter");
  }
  return DirectoryLetter(directory) + name;
}

// The items' titles are moved into their records.
void BuildRecords(Run& run, int directory, const std::string& path,
                  std::vector<ListedItem>& items) {
  for (ListedItem& item : items) {
    if (item.excluded) continue;
    if (!item.lines.keywords.empty()) {
      std::string keywords = StoredKeywords(item.lines.keywords);
      if (keywords.size() > kKeywordsWidth) {  // the door finds no word past them
        LogWarning(run, LongKeywordsLogLine(path, item.name, keywords.size()));
      }
      run.index.Add(
          {RecordKey(run, directory, item.name), std::move(keywords), std::move(item.lines.title)});
      continue;
    }
    run.screen.WriteRow(kStatusRow, NoTextfileText(item.name));
    LogError(run, NoTextfileLogLine(path, item.name), kTextfileErrors);
  }
}

// True when the library left the directory out for a link of another user
// on the way to it, which is then logged: it is not indexed, not even listed.
bool LogRefusal(Run& run, const std::vector<std::string>& present, const std::string& path) {
  for (const RefusedDirectory& refused : run.library.refused()) {
    if (present[refused.index] != path) continue;
    const std::string line = RefusalText(path, refused);
    run.screen.WriteRow(kStatusRow, line);
    LogError(run, line, kDirFileErrors);
    return true;
  }
  return false;
}

void IndexDirectory(Run& run, int directory, const std::string& path) {
  const DirSearchResult found = SearchItems(run, path);
  const std::vector<FoundFile>& files = found.files;
  if (files.empty()) {
    const std::string name = NamedDirectory(path);
    if (const int error = found.directory.openError()) {
      run.unopened.push_back({name, HostPath(run.context.drives, path), std::strerror(error)});
    }
    run.screen.WriteRow(kStatusRow, EmptyDirectoryText(name));
    LogError(run, EmptyDirectoryLogLine(name), 0);
    return;
  }
  if (!run.context.quiet) run.screen.ShowNames(NamesOf(files));
  ShowCounts(run, static_cast<int>(files.size()));
  std::vector<ListedItem> items = ReadItems(run, path, found);
  ShowProgress(run, kStatusRow, kBuildingText);
  BuildRecords(run, directory, path, items);
  ShowProgress(run, kStatusRow, kClosingText);
  run.screen.Flush();  // each directory done is on the screen before its records go out
  run.index.Flush();
}

// The summary: the error marks, then "Done.", or why the old index was kept.
void ShowSummary(BuilderScreen& screen, int errorMark, const std::vector<std::string>& kept) {
  screen.StartSummary();
  if (errorMark & kTextfileErrors) {
    screen.WriteLine(kTextfileErrorsLine);
    screen.WriteLine("");
  }
  if (errorMark & kDirFileErrors) {
    screen.WriteLine(kDirFileErrorsLine);
    screen.WriteLine("");
  }
  if (kept.empty()) {
    screen.WriteLine(kDoneLine);
    return;
  }
  for (const std::string& reason : kept) screen.WriteLine(reason);
  screen.WriteLine(kForceHintLine);
}

// The whole records of the BASE.FIL in place; 0 when there is none or it
// cannot be read, as such an index serves no caller either.
unsigned long long OldRecordCount(const DosDrives& drives) {
  try {
    return HostFile::OpenForRead(drives, "base.fil").Size() / kRecordSize;
  } catch (const HostError&) {
    return 0;
  }
}

// Why the old index stays, each reason logged; none when the new one may
// take its place.
std::vector<std::string> KeepReasons(Run& run) {
  std::vector<std::string> reasons;
  if (run.context.force) return reasons;
  for (const UnopenedDirectory& directory : run.unopened) {
    reasons.push_back(KeptForDirectoryLine(directory.name, directory.hostPath, directory.reason));
  }
  if (run.index.count() == 0) {
    if (const unsigned long long old = OldRecordCount(run.context.drives); old > 0) {
      reasons.push_back(KeptForEmptyIndexLine(old));
    }
  }
  for (const std::string& reason : reasons) AppendBuilderLog(run.context.drives, reason);
  return reasons;
}

// The directories to index, numbered from 1: DIR.FIL's rows (a rejected
// row keeps its number, as the door counts it, and names no directory), or
// the current directory alone.
std::vector<std::optional<std::string>> Directories(Run& run) {
  if (!OrdinaryFileExists(run.context.drives, "dir.fil")) return {std::string()};
  CheckedDirectories checked = ReadDirFile(run.context.drives);
  run.letters = true;
  if (checked.rejected) {
    run.errorMark |= kDirFileErrors;
    run.errorLogged = true;
  }
  return std::move(checked.paths);
}

std::vector<std::string> Present(const std::vector<std::optional<std::string>>& directories) {
  std::vector<std::string> paths;
  for (const std::optional<std::string>& path : directories) {
    if (path) paths.push_back(*path);
  }
  return paths;
}

}  // namespace

BuildOutcome RunBuild(const BuildContext& context, ItemMode mode) {
  Run run{context, mode, *context.screen, IndexWriter(context.drives, context.lastRecordNumber)};
  const std::vector<std::optional<std::string>> directories = Directories(run);
  const std::vector<std::string> present = Present(directories);
  run.library = LibraryOfDirectories(context.drives, present);
  for (size_t i = 0; i < directories.size(); ++i) {
    StopOnSignal();
    if (directories[i] && !LogRefusal(run, present, *directories[i])) {
      IndexDirectory(run, static_cast<int>(i) + 1, *directories[i]);
    }
  }
  const std::vector<std::string> kept = KeepReasons(run);
  if (!kept.empty()) {
    ShowSummary(run.screen, run.errorMark, kept);
    return {run.errorLogged, true};  // the new index goes with its writer
  }
  if (static_cast<size_t>(run.index.count()) > kDoorLoadedRecords) {
    LogWarning(run, TooManyRecordsLogLine(run.index.count(), kDoorLoadedRecords));
  }
  run.screen.Flush();  // Commit waits for the disk
  run.index.Commit();
  ShowSummary(run.screen, run.errorMark, {});
  return {run.errorLogged, false};
}

}  // namespace nelk
