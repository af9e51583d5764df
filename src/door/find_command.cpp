// The find command: the area list, the search words, and the search of keywords and texts.
#include "door/find_command.h"

#include <algorithm>
#include <optional>

#include "door/area_list.h"
#include "door/input_line.h"
#include "door/item_index.h"
#include "door/log.h"
#include "door/parallel_scan.h"
#include "door/pause.h"
#include "door/result_list.h"
#include "door/search_words.h"
#include "door/viewer_words.h"
#include "door/watched_reading.h"
#include "door/watchdog.h"
#include "platform/host_error.h"
#include "platform/host_path_cache.h"
#include "platform/item_library.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

bool ScreenInAnsi(const Call& call) { return call.screenMode == "ANS"; }

void Notice(Call& call, int promptLine, bool coloured) {
  SendText(call.io, call.state.promptStart + (coloured ? call.colours[1] : "") +
                        call.prompts[static_cast<size_t>(promptLine)]);
}

void PauseInAnsi(Call& call) {
  if (ScreenInAnsi(call)) Pause(call, 2);
}

// One pass of the command for a non-empty answer; updates showAreaList.
void SearchPass(Call& call, FindMode mode, const std::string& answer, bool areaFileExists,
                bool& showAreaList) {
  if (answer.size() < 2) {
    Notice(call, 28, false);
    PauseInAnsi(call);
    if (!areaFileExists) showAreaList = true;
    return;
  }
  if (mode == FindMode::kFullText) Notice(call, 34, true);
  SearchItems(call, mode, answer);
  if (!call.hits.empty()) {
    HitsQuestion(call, showAreaList);
    return;
  }
  Notice(call, 7, true);
  PauseInAnsi(call);
  if (mode == FindMode::kKeywordsOnly && !areaFileExists) showAreaList = true;
}

// An item whose keywords do not hold the words: its file is scanned.
struct ScannedItem {
  ItemPath path;
  std::optional<size_t> file;  // its number in the scan; none: not found on the host
};

// Adds the file of every item whose keywords miss a word to the scan, in
// record order; the items whose keywords hold every word have none.
std::vector<std::optional<ScannedItem>> AddScans(Call& call, const std::vector<std::string>& words,
                                                 ParallelScan& scan) {
  HostPathCache paths(call.drives);
  const std::vector<std::string>& keywords = call.index.keywords;
  std::vector<std::optional<ScannedItem>> items(keywords.size());
  for (size_t n = 1; n <= keywords.size(); ++n) {
    if (HoldsAllWords(keywords[n - 1], words)) continue;
    ScannedItem& item = items[n - 1].emplace();
    item.path = ItemPathOf(call, call.index.names[n - 1]);
    try {
      item.file = scan.Add(paths.HostPathOf(item.path.dosPath));
    } catch (const HostError&) {
      // Not found on the host: not there, as a missing file is.
    }
  }
  return items;
}

// Takes the scan's outcome for one item, logging what the single scan of it
// logs; true when it matches. A stop key during a long file throws
// StopKeyDuringRead.
bool TakeOutcome(Call& call, ParallelScan& scan, const ScannedItem& item) {
  if (!item.path.letterFits) ReportLetterMismatch(call);
  ScanOutcome outcome{ScanOutcome::Kind::kMissing};
  if (item.file) outcome = scan.Await(*item.file, [&call] { TurnDuringRead(call); });
  switch (outcome.kind) {
    case ScanOutcome::Kind::kMatch:
      return true;
    case ScanOutcome::Kind::kNoMatch:
      return false;
    case ScanOutcome::Kind::kMissing:
      // What cannot be opened as an item of the library does not exist for
      // the scan: a FIFO, a device or a link out of the library as well.
      WriteLog(call, "Scan: File '" + item.path.dosPath + "' not found, run NELKKEY.EXE");
      return false;
    case ScanOutcome::Kind::kFailed:
      // An item that cannot be read does not match; the search goes on.
      WriteLog(call, "ERROR:  CODE=" + FormatNumber(outcome.errorNumber));
      return false;
  }
  return false;
}

// The full-text search: an item matches by its keywords, else by a line of
// its file. The files are scanned ahead on worker threads while this thread
// takes their outcomes in record order, hears the watchdog and looks for a
// stop key after each scanned item, so that a stop keeps the hits before it
// and nothing after.
void FullTextSearch(Call& call, const std::vector<std::string>& words) {
  // The notice of how to stop the search reaches the caller before it runs.
  FlushOutput(call.io);
  // The library's directories are resolved once for the whole search.
  const ItemLibrary library = LibraryOfCall(call);
  ParallelScan scan(words, library, kMostScanWorkers);
  const std::vector<std::optional<ScannedItem>> items = AddScans(call, words, scan);
  for (size_t n = 1; n <= items.size(); ++n) {
    const std::optional<ScannedItem>& item = items[n - 1];
    bool match = !item.has_value();
    if (item) {
      bool stopped = false;
      try {
        match = TakeOutcome(call, scan, *item);
        Checkpoint(call, QueuedOutput::kWritten);  // the scan is a long step
      } catch (const StopKeyDuringRead&) {
        stopped = true;  // inside a long item: it does not match
      }
      if (stopped || CheckAbortKey(call)) {
        scan.Stop();
        Notice(call, 35, true);
        PauseInAnsi(call);
        return;
      }
    }
    if (match) call.hits.push_back(n);
  }
}

}  // namespace

void FindCommand(Call& call, FindMode mode) {
  std::string answer = " ";
  bool showAreaList = true;
  while (!answer.empty()) {
    const bool areaFileExists = FileExists(call.drives, AreaFileName(call)) != 0;
    if (showAreaList && mode == FindMode::kKeywordsOnly && areaFileExists) {
      ShowAreaList(call);
      showAreaList = false;
    }
    SendText(call.io, call.state.promptStart + call.colours[1] +
                          call.prompts[mode == FindMode::kKeywordsOnly ? 27 : 33] + " ");
    answer = InputLine(call);
    if (answer.empty()) break;
    showAreaList = false;
    SearchPass(call, mode, answer, areaFileExists, showAreaList);
  }
  if (call.state.displayMode == "ANS" && showAreaList) call.state.showMenu = false;
}

void SearchItems(Call& call, FindMode mode, std::string_view text) {
  // The words compare with keywords and texts folded alike: a-umlaut finds
  // A-umlaut as a finds A. They become the viewer's words, which it marks
  // and jumps to: a keyword search's hits need not hold all of them on a line.
  call.viewerWords = ViewerWordsOf(
      text, mode == FindMode::kKeywordsOnly ? HitRule::kAnyWord : HitRule::kAllOnOneLine);
  const std::vector<std::string>& words = call.viewerWords.words;
  call.hits.clear();
  if (mode == FindMode::kFullText) {
    FullTextSearch(call, words);
    return;
  }
  // The keyword search touches no file.
  const std::vector<std::string>& keywords = call.index.keywords;
  for (size_t n = 1; n <= keywords.size(); ++n) {
    if (HoldsAllWords(keywords[n - 1], words)) call.hits.push_back(n);
  }
}

}  // namespace nelk
