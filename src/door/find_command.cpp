// The find command: the area list, the search words, and the search of keywords and texts.
#include "door/find_command.h"

#include <optional>

#include "door/area_list.h"
#include "door/input_line.h"
#include "door/item_scan.h"
#include "door/log.h"
#include "door/pause.h"
#include "door/result_list.h"
#include "door/search_words.h"
#include "door/watched_reading.h"
#include "platform/host_error.h"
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
  const std::vector<std::string> words = SplitSearchWords(text);
  call.hits.clear();
  ItemScanner scanner(words);
  HostPathCache paths(call.drives);
  // The keyword search touches no file: only the full-text search resolves
  // the library's directories, once for the whole search.
  const ItemLibrary library = mode == FindMode::kFullText ? LibraryOfCall(call) : ItemLibrary();
  const std::vector<std::string>& keywords = call.index.keywords;
  for (size_t n = 1; n <= keywords.size(); ++n) {
    bool match = HoldsAllWords(keywords[n - 1], words);
    if (!match && mode == FindMode::kFullText) {
      bool stopped = false;
      try {
        match = ScanItemFile(call, n, scanner, paths, library);
      } catch (const StopKeyDuringRead&) {
        stopped = true;  // inside a long item: it does not match
      }
      if (stopped || CheckAbortKey(call)) {
        Notice(call, 35, true);
        PauseInAnsi(call);
        return;
      }
    }
    if (match) call.hits.push_back(n);
  }
}

bool ScanItemFile(Call& call, size_t n, ItemScanner& scanner, HostPathCache& paths,
                  const ItemLibrary& library) {
  try {
    const std::string path = ResolveItemPath(call, call.index.names[n - 1]);
    std::optional<HostFile> file;
    try {
      file.emplace(HostFile::OpenItem(library, paths.HostPathOf(path)));
    } catch (const HostError&) {
      // What cannot be opened as an item of the library does not exist for
      // the scan: a FIFO, a device or a link out of the library as well.
      WriteLog(call, "Scan: File '" + path + "' not found, run NELKKEY.EXE");
      return false;
    }
    SourceOf<HostFile> source(*file);
    WatchedSource watched = WatchedForCall(call, source);
    return scanner.Matches(watched);
  } catch (const HostError& error) {
    // An item that cannot be read does not match; the search goes on.
    WriteLog(call, "ERROR:  CODE=" + FormatNumber(error.number()));
  }
  return false;
}

}  // namespace nelk
