// The build run: every directory searched, its items read and their records written to BASE.FIL.
#include "builder/builder_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "builder/builder_log.h"
#include "builder/builder_texts.h"
#include "builder/dir_file_check.h"
#include "builder/item_file_reader.h"
#include "platform/dir_search.h"
#include "platform/host_error.h"
#include "platform/item_library.h"
#include "platform/signals.h"
#include "shared/directory_list.h"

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

void Log(const Run& run, std::string_view line) { AppendBuilderLog(run.context.drives, line); }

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
    Log(run, MisfitLogLine(path, misfit));
    run.errorMark |= kTextfileErrors;
  }
  for (const std::string& link : found.strayLinks) {
    Log(run, StrayLinkLogLine(path, link));
    run.errorMark |= kTextfileErrors;
  }
  if (found.files.size() > kMostNamesPerDirectory) found.files.resize(kMostNamesPerDirectory);
  return found;
}

void ShowCounts(Run& run, int count) {
  run.total += count;
  if (run.letters) run.screen.WriteRow(kItemsInDirRow, ItemsInDirText(count));
  run.screen.WriteRow(kTotalRow, TotalItemsText(run.total));
}

// Each file is opened by its name on disk relative to the directory the
// search opened, which its DOS path would find only after looking up every
// part again.
std::vector<ListedItem> ReadItems(Run& run, const std::string& path, const DirSearchResult& found) {
  const std::vector<FoundFile>& files = found.files;
  std::vector<ListedItem> items;
  items.reserve(files.size());
  for (const FoundFile& file : files) {
    if (IsExcluded(file.name)) {
      items.push_back({file.name, true, {}});
      continue;
    }
    StopOnSignal();
    run.screen.WriteRow(kStatusRow, ReadingText(path, file.name));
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

void BuildRecords(Run& run, int directory, const std::string& path,
                  const std::vector<ListedItem>& items) {
  for (const ListedItem& item : items) {
    if (item.excluded) continue;
    if (!item.lines.keywords.empty()) {
      run.index.Add({RecordKey(run, directory, item.name), StoredKeywords(item.lines.keywords),
                     item.lines.title});
      continue;
    }
    run.screen.WriteRow(kStatusRow, NoTextfileText(item.name));
    Log(run, NoTextfileLogLine(path, item.name));
    run.errorMark |= kTextfileErrors;
  }
}

void IndexDirectory(Run& run, int directory, const std::string& path) {
  const DirSearchResult found = SearchItems(run, path);
  const std::vector<FoundFile>& files = found.files;
  if (files.empty()) {
    run.screen.WriteRow(kStatusRow, EmptyDirectoryText(path));
    Log(run, EmptyDirectoryLogLine(path));
    return;
  }
  run.screen.ShowNames(NamesOf(files));
  ShowCounts(run, static_cast<int>(files.size()));
  const std::vector<ListedItem> items = ReadItems(run, path, found);
  run.screen.WriteRow(kStatusRow, kBuildingText);
  BuildRecords(run, directory, path, items);
  run.screen.WriteRow(kStatusRow, kClosingText);
  run.screen.Flush();  // each directory done is on the screen before its records go out
  run.index.Flush();
}

void ShowSummary(BuilderScreen& screen, int errorMark) {
  screen.StartSummary();
  if (errorMark & kTextfileErrors) {
    screen.WriteLine(kTextfileErrorsLine);
    screen.WriteLine("");
  }
  if (errorMark & kDirFileErrors) {
    screen.WriteLine(kDirFileErrorsLine);
    screen.WriteLine("");
  }
  screen.WriteLine(kDoneLine);
}

// The directories to index: DIR.FIL's, or the current directory alone.
std::vector<std::string> Directories(Run& run) {
  if (!OrdinaryFileExists(run.context.drives, "dir.fil")) return {std::string()};
  CheckedDirectories checked = ReadDirFile(run.context.drives);
  run.letters = true;
  if (checked.rejected) run.errorMark |= kDirFileErrors;
  return std::move(checked.paths);
}

}  // namespace

void RunBuild(const BuildContext& context, ItemMode mode) {
  Run run{context, mode, *context.screen, IndexWriter(context.drives, context.lastRecordNumber)};
  const std::vector<std::string> directories = Directories(run);
  run.library = LibraryOfDirectories(context.drives, directories);
  for (size_t i = 0; i < directories.size(); ++i) {
    StopOnSignal();
    IndexDirectory(run, static_cast<int>(i) + 1, directories[i]);
  }
  run.screen.Flush();  // Commit waits for the disk
  run.index.Commit();
  ShowSummary(run.screen, run.errorMark);
}

}  // namespace nelk
