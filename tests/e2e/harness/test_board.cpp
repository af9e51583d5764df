// A small whole board for end-to-end tests: operator files, DIR.FIL, items and BASE.FIL.
#include "harness/test_board.h"

#include <algorithm>
#include <string_view>

#include "harness/door_log.h"
#include "harness/printable_bytes.h"

namespace nelk {
namespace {

std::string Field(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

}  // namespace

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string IndexRecordBytes(std::string_view key, std::string_view keywords,
                             std::string_view title) {
  // A record is 13 + 60 + 70 = 143 bytes with no separator or line end, so each field must keep
  // its exact width for the next record to stay aligned. The key "BITEM1.TXT" has 10 characters
  // and gets 3 blanks.
  return Field(key, 13) + Field(keywords, 60) + Field(title, 70);
}

BoardItem PlainItem(std::string name, std::string keywords, std::string title,
                    const std::vector<std::string>& text) {
  // The item's file opens with the same keywords and title as its index record. They are copied
  // here because the return statement moves the originals away.
  std::vector<std::string> lines = {keywords, title};
  lines.insert(lines.end(), text.begin(), text.end());
  return {std::move(name), std::move(keywords), std::move(title), CrLfLines(lines)};
}

BoardItem RowsItem(std::string name, std::string keywords, std::string title, int rows) {
  std::vector<std::string> text;
  for (int n = 1; n <= rows; ++n) text.push_back("row " + std::to_string(n));
  return PlainItem(std::move(name), std::move(keywords), std::move(title), text);
}

std::vector<BoardItem> NumberedItems(int count, const std::string& titlePrefix) {
  std::vector<BoardItem> items;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    std::vector<std::string> text;
    for (int line = 1; line <= 3; ++line) {
      text.push_back("item " + n + " line " + std::to_string(line));
    }
    // Only the third item gets this fourth line, which gives a text search a single item to find;
    // with a count below 3 no item has it.
    if (i == 3) text.push_back("Feed the sourdough starter daily");
    items.push_back(PlainItem("ITEM" + n + ".TXT", "COMMON", titlePrefix + n, text));
  }
  return items;
}

std::vector<std::string> BoardPromptLines(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> lines;
  // Each line first gets its own number as text, so the ones without a wording below (1, 8, 17,
  // 23, 25 and 26) still show which prompt was printed.
  for (int n = 1; n <= 40; ++n) lines.push_back("P" + std::to_string(n));
  const std::pair<int, const char*> kTexts[] = {
      {2, "All items"},     {3, "found. List?"},   {4, "YN"},
      {5, "Page?"},         {6, "QNPG"},           {7, "Nothing found"},
      {9, "List?"},         {10, "NPQGJ"},         {11, "End of list"},
      {12, "Date:"},        {13, "File:"},         {14, "About:"},
      {15, "Tell the sysop"}, {16, "No such file"}, {18, "End of text"},
      {19, "Only"},         {20, "minutes left"},  {21, "Time is up"},
      {22, "Nothing read"}, {24, "Matches"},       {27, "Keywords?"},
      {28, "Too short"},    {29, "Name?"},         {30, "No such name"},
      {31, "End?"},         {32, "QTPG"},          {33, "Words?"},
      {34, "Searching..."}, {35, "Stopped"},       {36, "Length?"},
      {37, "Log off?"},     {38, "YN"},            {39, "Number?"},
      {40, "in"},
  };
  for (const auto& [n, text] : kTexts) lines[static_cast<size_t>(n - 1)] = text;
  // Applied last, so a change wins over the standard wording. Numbers count from 1 and must lie in
  // 1 to 40, since the index is not checked.
  for (const auto& [n, text] : changes) lines[static_cast<size_t>(n - 1)] = text;
  return lines;
}

void WriteOperatorFiles(const ScratchDir& dir) {
  dir.WriteFile("LOGO.ANS", CrLfLines({"12", "\x1b[1;36mLOGO\x1b[0m", "Set?"}));
  dir.WriteFile("LOGO.ASC", CrLfLines({"12", "LOGO", "Set?"}));
  dir.WriteFile("MENU_A.ANS",
                CrLfLines({std::string(board::kMenuKeys), "\x1b[1mMenu\x1b[0m", "Choice?"}));
  dir.WriteFile("MENU_A.ASC", CrLfLines({std::string(board::kMenuKeys), "Menu", "Choice?"}));
  dir.WriteFile("LINES_A.FIL", CrLfLines(BoardPromptLines()));
  dir.WriteFile("COLOR.FIL",
                CrLfLines({"1;33 prompts", "0;37 text", "1;36 numbers", "0;32 titles"}));
  dir.WriteFile("EXIT.ANS", CrLfLines({"\x1b[1mBye\x1b[0m"}));
  dir.WriteFile("EXIT.ASC", CrLfLines({"Bye"}));
  dir.WriteFile("BBS.ANS", CrLfLines({std::string(board::kCallerName) + ",Town"}));
  dir.WriteFile("HELP_A.TXT", CrLfLines({"help", "help", "How to use the door"}));
  dir.WriteFile("AREAS_A.TXT", CrLfLines({"The areas"}));
}

std::string WriteItems(const ScratchDir& dir, const std::vector<BoardItem>& items,
                       const std::string& subdirectory) {
  dir.MakeDir(subdirectory);
  std::string base;
  for (const BoardItem& item : items) {
    dir.WriteFile(subdirectory + "/" + item.name, item.file);
    // Records follow the order of the items, and the key is the file name with a B before it.
    base += IndexRecordBytes("B" + item.name, item.keywords, item.title);
  }
  return base;
}

void WriteBoard(const ScratchDir& dir, const std::vector<BoardItem>& items) {
  WriteOperatorFiles(dir);
  dir.WriteFile("DIR.FIL", CrLfLines({"; the items",
                                      "D:\\ITEMS  " + std::string(board::kItemsDescription)}));
  dir.WriteFile("BASE.FIL", WriteItems(dir, items));
}

DoorOptions BoardDoor(const ScratchDir& dir, LineKind line, std::vector<std::string> args) {
  DoorOptions options;
  options.line = line;
  options.args = std::move(args);
  options.workDir = dir.path();
  // Drive D is the board's own directory, so D:\ITEMS in DIR.FIL means ITEMS inside it.
  options.env = {{"NELK_DRIVE_D", dir.path()}};
  return options;
}

DoorOptions BoardBuilder(const ScratchDir& dir) {
  DoorOptions options = BoardDoor(dir, LineKind::kLocalPipes, {});
  options.program = kBuilderBinary;
  return options;
}

Script Join(const std::vector<Script>& parts) {
  Script script;
  for (const Script& part : parts) script.insert(script.end(), part.begin(), part.end());
  return script;
}

::testing::AssertionResult Converse(DoorProcess& door, Side side, const Script& script,
                                    std::chrono::milliseconds bound) {
  for (size_t i = 0; i < script.size(); ++i) {
    const Step& step = script[i];
    ::testing::AssertionResult seen = door.ReadUntil(side, step.prompt, bound);
    // The bound holds for each step, not the whole script: ten steps of 5 seconds may wait 50.
    // Matching resumes after the previous match, so a prompt named in two steps must appear twice.
    if (!seen) {
      return seen << "\nat step " << i << ", before answering \"" << Printable(step.keys) << "\"";
    }
    // Empty keys make a step that only waits. The answer goes out through Send whichever side is
    // being watched.
    if (!step.keys.empty() && !door.Send(step.keys)) {
      return ::testing::AssertionFailure() << "could not send \"" << Printable(step.keys) << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult NoSanitizerReport(const DoorProcess& door) {
  const std::string& diagnostics = door.DiagnosticBytes();
  // Undefined-behaviour reports say "runtime error:" without naming a sanitizer, hence the second
  // mark. Only diagnostics read so far are searched, so a report written at exit is seen only
  // after WaitExit.
  for (const char* mark : {"Sanitizer", "runtime error:"}) {
    if (diagnostics.find(mark) != std::string::npos) {
      return ::testing::AssertionFailure()
             << "sanitizer report:\n" << PrintableTail(diagnostics, 6000);
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::string> DoorLogTexts(const std::string& directory) {
  const std::optional<std::string> bytes = ReadDoorLog(directory);
  if (!bytes) return {};
  const ParsedLog log = ParseDoorLog(*bytes);
  std::vector<std::string> texts = LogTexts(log);
  // A parse error becomes an extra text, so a comparison with the expected texts fails instead of
  // passing on the part that was readable.
  if (!log.error.empty()) texts.push_back("BAD LOG: " + log.error);
  return texts;
}

::testing::AssertionResult TakeCallerAddress(std::vector<std::string>& log,
                                             const DoorProcess& door) {
  constexpr std::string_view kOnline = "Online: ";
  const auto online = std::find_if(log.begin(), log.end(), [&](const std::string& text) {
    return text.find(kOnline) != std::string::npos;
  });
  if (online == log.end()) return ::testing::AssertionFailure() << "no \"Online: \" in the log";
  // Whatever precedes "Online: " in the first such text is the tag that the following text must
  // repeat before "From: ".
  const std::string tag = online->substr(0, online->find(kOnline));
  const auto next = online + 1;
  const bool fromNext = next != log.end() && next->starts_with(tag + "From: ");
  if (door.CallerPort() == 0) {
    if (!fromNext) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << *next << "\" on a line that is no TCP socket";
  }
  const std::string expected = tag + "From: 127.0.0.1 " + std::to_string(door.CallerPort());
  if (!fromNext || *next != expected) {
    return ::testing::AssertionFailure()
           << "no \"" << expected << "\" after \"" << *online << "\": \""
           << (next == log.end() ? std::string() : *next) << "\"";
  }
  // The port differs from run to run, so the checked text is taken out and the rest can be
  // compared with fixed texts. On any failure, or on a line without a socket, the log stays as it
  // was.
  log.erase(next);
  return ::testing::AssertionSuccess();
}

}  // namespace nelk
