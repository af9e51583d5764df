// The text viewer: an item or the help file, page by page, with going back.
#include "door/text_viewer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "door/hit_marks.h"
#include "door/input_line.h"
#include "door/log.h"
#include "door/logoff.h"
#include "door/next_hit.h"
#include "door/operator_file.h"
#include "door/pause.h"
#include "door/prompt_table.h"
#include "door/screen_rows.h"
#include "door/stop_key_looks.h"
#include "door/strip_ansi.h"
#include "door/watched_reading.h"
#include "platform/host_error.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

// Rows a page leaves below its text: the empty line and the prompt.
constexpr long long kPromptRows = 2;
// What a page shows of a text line at most: more than any screen holds, and
// a line of many megabytes is not held.
constexpr size_t kShownLineBytes = 64 * 1024;
constexpr size_t kEraseWidth = 10;
// The reply that looks for the next hit begins with it: "/" alone, or "/"
// and the words to look for instead.
constexpr char kFindKey = '/';

// What the viewer shows and where the file is.
struct ViewedFile {
  size_t record = 0;
  std::string path;
  std::string description;  // the record's title without its trailing blanks
  std::string designation;  // how the header names the file
  std::string libraryDirectory;  // the DOS directory of the library it lies in; empty: not known
};

// One viewing of a file: its reader and the state of its pages.
struct Viewing {
  Call& call;
  const ViewedFile& viewed;
  std::string mode;
  LineReader& lines;
  FileDate date;
  std::vector<PageStart> pageStarts{PageStart{}};  // entry n: where page n began (entry 0 unused)
  size_t page = 1;
  bool atEnd = false;
  bool goingBack = false;  // the next page does not follow the one on the screen: it clears it
  std::string lastColour;
  HitMarks marks;  // the viewer's words, marked in ANSI mode
};

std::string LineEndText() { return std::string(kLineEnd); }

ViewedFile ItemFile(Call& call, size_t record) {
  const IndexRecord index = ReadIndexRecord(call, record);
  const ItemPath path = ItemPathOf(call, TrimRight(index.key));
  if (!path.letterFits) ReportLetterMismatch(call);
  ViewedFile viewed{record, path.dosPath, TrimRight(index.title), path.dosPath, ""};
  const DirectoryList& list = call.directories;
  if (!list.present) viewed.libraryDirectory = call.state.indexDirectory;
  if (path.directory > 0) {
    const DirectoryEntry& entry = list.entries[path.directory - 1];
    viewed.libraryDirectory = entry.path;
    if (!entry.description.empty()) {
      viewed.designation =
          index.key.substr(1) + " (" + call.prompts[40] + " " + entry.description + ")";
    }
  }
  return viewed;
}

// The item open for reading when it is a regular file of the library. It is
// looked for first in a library of its own directory alone, one directory
// to resolve instead of all of them; what that one does not hold (a link to
// an item of another directory, a file that is not there) is decided by the
// whole library. Whatever the small library opens, the whole one opens too.
HostFile OpenItemOfLibrary(Call& call, const ViewedFile& viewed) {
  const std::string hostPath = HostPath(call.drives, viewed.path);
  if (!viewed.libraryDirectory.empty()) {
    try {
      return HostFile::OpenItem(LibraryOfDirectories(call.drives, {viewed.libraryDirectory}),
                                hostPath);
    } catch (const HostError&) {
      // The whole library decides below.
    }
  }
  return HostFile::OpenItem(LibraryOfCall(call), hostPath);
}

// The viewed file open for reading, or nothing when it is not there: the
// help file must be a regular file, an item a regular file of the library.
std::optional<HostFile> OpenViewed(Call& call, const ViewedFile& viewed) {
  try {
    if (viewed.record == 0) return HostFile::OpenForRead(call.drives, viewed.path);
    return OpenItemOfLibrary(call, viewed);
  } catch (const HostError&) {
    return std::nullopt;
  }
}

// Passes the keyword and title lines; a file without both is read past its
// end, an error of the general handling (no text of it is shown).
void SkipKeywordAndTitleLines(LineReader& lines, const std::string& path) {
  std::string skipped;
  for (int n = 1; n <= 2; ++n) {
    if (!lines.ReadLineKept(skipped, 1)) {
      throw HostError(error_number::kInputPastEnd,
                      path + ": line " + std::to_string(n) + " lies past the end of the file");
    }
  }
}

// Sends a line of the header and its end, and the empty lines after it;
// the rows they take on the caller's screen.
size_t SendHeaderLine(Call& call, const std::string& text, size_t emptyLines) {
  std::string sent = text + LineEndText();
  for (size_t n = 0; n < emptyLines; ++n) sent += kLineEnd;
  SendText(call.io, sent);
  return ScreenRows(text, call.state.screenWidth) + emptyLines;
}

// Sends the header of the first page; the rows it takes.
size_t SendHeader(Viewing& v) {
  Call& call = v.call;
  SendText(call.io, "\f");
  size_t rows = SendHeaderLine(call, call.colours[1] + std::string(kProgramName), 1);
  if (v.viewed.record == 0) return rows;
  rows += SendHeaderLine(call, call.prompts[13] + " " + v.viewed.designation, 0);
  rows += SendHeaderLine(call,
                         call.prompts[12] + FormatNumber(v.date.month) + "-" +
                             std::to_string(v.date.day) + "-" + std::to_string(v.date.year),
                         0);
  return rows + SendHeaderLine(call, call.prompts[14] + " " + v.viewed.description, 1);
}

// Reads the next line of the page as it is shown and gives the rows it
// takes; 0 when the page ends before it. A line that does not fit in the
// rows left begins the next page, but the page's first line is shown
// whatever its length.
long long NextLineOfPage(Viewing& v, long long rowsLeft, bool first, std::string& line) {
  if (!first && rowsLeft < 1) return 0;  // every line takes a row at least
  const uint64_t start = v.lines.Offset();
  if (!v.lines.ReadLineKept(line, kShownLineBytes)) return 0;
  if (v.mode != "ANS") StripAnsi(line);
  const auto rows = static_cast<long long>(ScreenRows(line, v.call.state.screenWidth));
  if (first || rows <= rowsLeft) return rows;
  v.lines.Seek(start);
  return 0;
}

// Shows the next page; false when the caller stopped it with an abort key.
// The stop key is looked for after the first line, after each line that
// completes StopKeyLooks::kEvery bytes since the last look, and after the
// last line.
bool ShowPage(Viewing& v) {
  Call& call = v.call;
  size_t headerRows = 0;
  if (v.page == 1) {
    headerRows = SendHeader(v);
  } else if (v.goingBack) {
    SendText(call.io, "\f");
  }
  v.atEnd = false;
  SendText(call.io, v.lastColour.empty() ? call.colours[2] : v.lastColour);
  if (v.pageStarts.size() <= v.page) v.pageStarts.resize(v.page + 1);
  v.pageStarts[v.page] = {v.lines.Offset(), v.lastColour};
  ++v.page;
  v.goingBack = false;
  long long rowsLeft = call.state.screenLength - kPromptRows - static_cast<long long>(headerRows);
  std::string line;
  StopKeyLooks looks;
  for (bool first = true;; first = false) {
    const long long rows = NextLineOfPage(v, rowsLeft, first, line);
    if (rows == 0) break;
    rowsLeft -= rows;
    if (v.mode == "ANS") {
      v.lastColour = LastColourOf(line, v.lastColour);
      if (!v.marks.empty()) line = v.marks.Marked(line);
    }
    line += kLineEnd;  // the line and its end in one text, without a copy
    SendText(call.io, line);
    looks.Sent(line.size());
    if (looks.Left() == 0 && LookForStopKey(call, looks)) return false;
  }
  // The page's last lines, too, are followed by a look.
  if (looks.SentSinceLook() && LookForStopKey(call, looks)) return false;
  if (v.lines.AtEnd()) {
    SendText(call.io, LineEndText() + call.colours[1] + call.prompts[18] + LineEndText());
    v.atEnd = true;
  }
  return true;
}

bool IsKey(const std::string& reply, const std::string& keys) {
  return reply == KeyOf(keys, 1) || reply == KeyOf(keys, 2) || reply == KeyOf(keys, 3) ||
         reply == KeyOf(keys, 4);
}

// A reply that looks for the next hit: "/" (when the key line does not make
// it a key) or "/" and words.
bool IsFindReply(const std::string& reply, const std::string& keys) {
  return !reply.empty() && reply.front() == kFindKey && !IsKey(reply, keys);
}

// True when the reply answers the prompt of the key line: a key, Enter, a
// break, a page key (the previous page at both prompts, the next page at the
// page prompt only: the end-of-text prompt has none to show) or a find reply.
bool AnswersPrompt(const std::string& reply, const std::string& keys, bool atEnd) {
  return reply.empty() || reply == kBreakMark || IsKey(reply, keys) ||
         reply == kPreviousPageMark || (reply == kNextPageMark && !atEnd) ||
         IsFindReply(reply, keys);
}

// The blanks that wipe the prompt and the echoed reply in ASCII mode: room
// for a key; a find reply's words may need more.
size_t EraseWidth(const Call& call, const std::string& reply, const std::string& keys) {
  return IsFindReply(reply, keys) ? std::max(kEraseWidth, call.answerColumns + 1) : kEraseWidth;
}

// The page prompt or the end-of-text prompt, until it is answered.
std::string AskAtPage(Viewing& v, const std::string& prompt, const std::string& keys) {
  Call& call = v.call;
  std::string reply = " ";
  while (!AnswersPrompt(reply, keys, v.atEnd)) {
    if (v.mode == "ANS") SendText(call.io, call.state.promptStart);
    SendText(call.io, call.colours[1] + prompt + " ");
    reply = InputLine(call, PageKeys::kAnswered);
    if (v.mode != "ANS") {
      SendText(call.io,
               "\r" + std::string(prompt.size() + EraseWidth(call, reply, keys), ' ') + "\r");
    }
  }
  return reply;
}

// Tells the caller that no page after the one on the screen holds the words.
void SendNoFurtherHit(Viewing& v) {
  Call& call = v.call;
  if (v.mode == "ANS") {
    // On the prompt's line, which the prompt takes again after the pause.
    SendText(call.io, call.state.promptStart + call.colours[1] + call.prompts[41]);
    Pause(call, 2);
  } else {
    SendText(call.io, call.colours[1] + call.prompts[41] + LineEndText());
  }
}

HitPage HitPageOf(const Viewing& v) {
  HitPage page;
  page.ansi = v.mode == "ANS";
  page.screenWidth = v.call.state.screenWidth;
  // A page found so never has the header: pages with it are page 1 only.
  page.rows = v.call.state.screenLength - kPromptRows;
  page.keptBytes = kShownLineBytes;
  return page;
}

// The find reply: "/" and words make those the viewer's words (a text that
// gives none keeps the words as they are); then the page after the one on
// the screen that shows the next line holding them becomes the next page to
// show: true. Without one to the end, the caller is told so; after a stop
// key during the search the viewer stays where it was; false for both.
bool FindNextHitPage(Viewing& v, const std::string& reply) {
  Call& call = v.call;
  ViewerWords typed = ViewerWordsOf(std::string_view(reply).substr(1), HitRule::kAllOnOneLine);
  if (!typed.words.empty()) {
    v.marks = HitMarks(typed.words);
    call.viewerWords = std::move(typed);
  }
  std::optional<PageStart> found;
  if (!v.atEnd) {
    const uint64_t next = v.lines.Offset();
    try {
      found = FindNextHit(v.lines, call.viewerWords, v.pageStarts[v.page - 1], next, HitPageOf(v));
    } catch (const StopKeyDuringRead&) {
      v.lines.Seek(next);
      return false;
    }
    if (!found) v.lines.Seek(next);
  }
  if (!found) {
    SendNoFurtherHit(v);
    return false;
  }
  v.lines.Seek(found->offset);
  v.lastColour = found->colour;
  v.goingBack = true;
  return true;
}

void View(Viewing& v) {
  Call& call = v.call;
  std::string reply = " ";
  bool showPage = true;
  for (;;) {
    const std::string& keys = call.prompts[v.atEnd ? 32 : 6];
    if (reply == kBreakMark || reply == KeyOf(keys, 1) || (reply.empty() && v.atEnd)) return;
    if (showPage && !ShowPage(v)) return;
    showPage = true;
    const std::string& prompt = call.prompts[v.atEnd ? 31 : 5];
    const std::string& promptKeys = call.prompts[v.atEnd ? 32 : 6];
    if (v.mode == "ANS" || v.atEnd) SendText(call.io, kLineEnd);
    reply = AskAtPage(v, prompt, promptKeys);
    if (IsFindReply(reply, promptKeys)) {
      showPage = FindNextHitPage(v, reply);
      if (v.mode == "ANS") SendText(call.io, call.state.promptStart + "\x1b[A");
      // The position stays: at the end of the text, key 3 still goes back from there.
      continue;
    }
    // The next page key goes on as key 2 does; the previous page key goes back as key 3.
    if (reply == KeyOf(promptKeys, 3) || reply == kPreviousPageMark) {
      v.goingBack = true;
      v.page = v.page > 2 ? v.page - 2 : 1;
      const PageStart& start = v.pageStarts[v.page];
      v.lines.Seek(start.offset);
      v.lastColour = start.colour;
    } else if (reply == KeyOf(promptKeys, 4)) {
      Logoff(call, v.mode);
      showPage = false;
    }
    if (v.mode == "ANS") SendText(call.io, call.state.promptStart + "\x1b[A");
    if (v.lines.AtEnd()) {
      v.page = 1;
      v.lastColour.clear();
      v.lines.Seek(0);
      SkipKeywordAndTitleLines(v.lines, v.viewed.path);
    }
  }
}

}  // namespace

std::string LastColourOf(std::string_view line, const std::string& before) {
  // memrchr looks at many bytes a step; most lines hold no ESC at all.
  const void* const found = line.empty() ? nullptr : memrchr(line.data(), '\x1b', line.size());
  if (found == nullptr) return before;
  const size_t esc = static_cast<size_t>(static_cast<const char*>(found) - line.data());
  const size_t m = line.find('m', esc);
  if (m == std::string_view::npos) return before;
  return std::string(line.substr(esc, m - esc + 1));
}

void ShowText(Call& call, size_t record, std::string_view mode) {
  call.screenMode = mode;
  const ViewedFile viewed = record > 0 ? ItemFile(call, record)
                                       : ViewedFile{0, "HELP_" + call.state.setLetter + ".TXT",
                                                    "", "", ""};
  std::optional<HostFile> opened = OpenViewed(call, viewed);
  if (!opened) {
    SendText(call.io, LineEndText() + call.prompts[16] + LineEndText() + LineEndText() +
                          call.prompts[15] + LineEndText());
    InputLine(call);
    WriteLog(call, record > 0 ? "File not found: " + viewed.path
                              : "No file HELP.ASC or HELP.ANS found");
    return;
  }
  const FileDate date = opened->Date();
  call.lastItemRecord = record;
  SourceOf<HostFile> source(*opened);
  WatchedSource watched = WatchedForCall(call, source);
  LineReader lines(watched);
  try {
    SkipKeywordAndTitleLines(lines, viewed.path);
    WriteLog(call, "Reading " + viewed.path);
    Viewing viewing{call, viewed, std::string(mode), lines, date, {PageStart{}}, 1, false, false,
                    "", HitMarks(call.viewerWords.words)};
    View(viewing);
  } catch (const StopKeyDuringRead&) {
    // A stop key while a long text was read leaves the viewer, as one
    // during a page does.
  }
}

void ReadLastItem(Call& call) {
  if (call.lastItemRecord != 0) {
    ShowText(call, call.lastItemRecord, call.state.displayMode);
    SendText(call.io, kSpacer);
    return;
  }
  SendText(call.io, call.state.promptStart + call.prompts[22]);
  if (call.screenMode == "ANS") {
    call.state.showMenu = false;
    Pause(call, 2);
  }
}

void ShowHelp(Call& call) { ShowText(call, 0, call.state.displayMode); }

}  // namespace nelk
