// Bad operator files and items for the real door and builder: each gets its rule's behaviour.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/finished_run.h"
#include "harness/printable_bytes.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

constexpr auto kBound = 15s;
constexpr size_t kTenMiB = 10u << 20;

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// How an ANSI caller's screen is cleared: a form feed of the door goes out so.
const std::string kClear = "\x1b[2J\x1b[H";

// The parts of the board's whole call over a line in ANSI mode.
const Script kLogo = {{"Set? ", "1\r"}};
const Script kSearchAndView = {{"Choice? ", "K\r"},
                               {"The areas\n\r", ""},
                               {"Keywords? ", "common\r"},
                               {" 5 found. List? ", "\r"},
                               {"Title 5\n\r", ""},
                               {"List? ", "1\r"},
                               {"File: ITEM1.TXT    (in The test items)", ""},
                               {"item 1 line 3\n\r", ""},
                               {"End? ", "Q\r"},
                               {"List? ", "Q\r"},
                               {"Keywords? ", "\r"}};
const Script kHelp = {{"Choice? ", "H\r"}, {"How to use the door\n\r", ""}, {"End? ", "\r"}};
const Script kFullText = {{"Choice? ", "F\r"},
                          {"Words? ", "sourdough starter\r"},
                          {" 1 found. List? ", "N\r"},
                          {"Words? ", "\r"}};
const Script kLogOff = {{"Choice? ", "G\r"}, {"Log off? ", "Y\r"}, {"Bye", ""}};

const Texts kWholeCallLog = {"Online: ANNA", "MODE: ANSI / A", "Reading D:\\ITEMS\\ITEM1.TXT",
                             "Reading HELP_A.TXT", "* OFFLINE *"};

// Without DIR.FIL the lettered keys name files that are not there: the viewer
// says so, and the full-text search logs every item it cannot scan.
Texts ScanMissesLog() {
  Texts log = {"Online: ANNA", "MODE: ANSI / A", "File not found: BITEM1.TXT"};
  for (int i = 1; i <= 5; ++i) {
    log.push_back("Scan: File 'BITEM" + std::to_string(i) + ".TXT' not found, run NELKKEY.EXE");
  }
  log.push_back("* OFFLINE *");
  return log;
}

// One call on the board of five numbered items, over a telnet line without
// switches (so the caller file gives name and mode).
struct CallEnd {
  ExitStatus status;
  std::string caller;
  std::string local;
  Texts log;
};

class BoardCall : public ::testing::Test {
 protected:
  void SetUp() override { WriteBoard(dir_, NumberedItems(5)); }

  // Runs the script; the call must then end with its status within the bound.
  CallEnd Call(const Script& script) {
    DoorProcess door(BoardDoor(dir_, LineKind::kTelnetSocket, {"-P3"}));
    EXPECT_TRUE(Converse(door, Side::kCaller, script));
    const std::optional<ExitStatus> status = door.WaitExit(kBound);
    EXPECT_TRUE(status) << door.Describe();
    EXPECT_TRUE(NoSanitizerReport(door));
    Texts log = DoorLogTexts(dir_.path());
    EXPECT_TRUE(TakeCallerAddress(log, door));
    return {status.value_or(KilledBy(SIGKILL)), door.CallerBytes(), door.LocalScreenBytes(),
            std::move(log)};
  }

  void Remove(const std::string& name) const { std::remove(dir_.PathOf(name).c_str()); }

  ScratchDir dir_;
};

TEST_F(BoardCall, EveryOperatorFileMissingInTurn) {
  const std::string kMenuFatal = "NO OR BAD FILE MENU_A.ANS OR MENU_A.ASC,  program aborted";
  const std::string kIndexFatal = "NO OR BAD FILE BASE.FIL, Program aborted";
  struct Case {
    const char* name;
    std::vector<std::string> removed;
    Script script;
    int status;
    Texts log;
    std::string callerSees;   // somewhere in what the caller got (when not empty)
    std::string callerLacks;  // nowhere in it (when not empty)
  };
  const Case kCases[] = {
      {"nothing missing", {}, Join({kLogo, kSearchAndView, kHelp, kFullText, kLogOff}), 0,
       kWholeCallLog, "\x1b[0;1;33m", ""},
      {"menu", {"MENU_A.ANS", "MENU_A.ASC"}, Join({kLogo, {{kMenuFatal, ""}}}), 1,
       {"Online: ANNA", "MODE: ANSI / A", kMenuFatal}, "Set? 1" + kMenuFatal, ""},
      {"ANSI menu only", {"MENU_A.ANS"},
       Join({kLogo, {{kClear + "Menu\n\r", ""}}, kSearchAndView, kHelp, kFullText, kLogOff}), 0,
       kWholeCallLog, "\x1b[0;1;33mKeywords? ", "\x1b[1mMenu"},
      {"prompt lines", {"LINES_A.FIL"},
       Join({kLogo, {{"NO OR BAD FILE LINES_x.FIL\n\n\rProgram aborted\n\r", ""}}}), 1,
       {"Online: ANNA", "MODE: ANSI / A", "NO OR BAD FILE LINES_x.FIL"}, "", ""},
      {"colours", {"COLOR.FIL"}, Join({kLogo, kSearchAndView, kHelp, kFullText, kLogOff}), 0,
       kWholeCallLog, "\x1b[0;mKeywords? ", "\x1b[0;1;33m"},
      {"logo", {"LOGO.ANS", "LOGO.ASC"}, Join({kSearchAndView, kHelp, kFullText, kLogOff}), 0,
       kWholeCallLog, "", "Set?"},
      {"exit screens", {"EXIT.ANS", "EXIT.ASC"},
       Join({kLogo, kSearchAndView, kHelp, kFullText,
             {{"Choice? ", "G\r"},
              {"Log off? ", "Y\r"},
              {kClear + std::string(12, '\n') + std::string(18, ' ') +
                   "YOU HAVE NOW LOGGED OFF NELK v5.0",
               ""}}}),
       0, kWholeCallLog, "", "Bye"},
      {"caller file", {"BBS.ANS"},
       Join({{{"\n\rSet? ", "1\r"}}, kSearchAndView, kHelp, kFullText, kLogOff}), 0,
       {"Online: ", "MODE: ASCII / A", "Reading D:\\ITEMS\\ITEM1.TXT", "Reading HELP_A.TXT",
        "* OFFLINE *"},
       "\n\rLOGO\n\r", "\x1b["},
      {"area file", {"AREAS_A.TXT"},
       Join({kLogo,
             {{"Choice? ", "K\r"}, {"Keywords? ", "\r"}},
             kHelp, kFullText, kLogOff}),
       0, {"Online: ANNA", "MODE: ANSI / A", "Reading HELP_A.TXT", "* OFFLINE *"}, "",
       "The areas"},
      {"help", {"HELP_A.TXT"},
       Join({kLogo, {{"Choice? ", "H\r"}, {std::string(board::kMissingFile), "\r"}}, kLogOff}), 0,
       {"Online: ANNA", "MODE: ANSI / A", "No file HELP.ASC or HELP.ANS found", "* OFFLINE *"},
       "", ""},
      {"directory list", {"DIR.FIL"},
       Join({kLogo,
             {{"Choice? ", "K\r"},
              {"Keywords? ", "common\r"},
              {" 5 found. List? ", "\r"},
              {"List? ", "1\r"},
              {std::string(board::kMissingFile), "\r"},
              {"List? ", "Q\r"},
              {"Keywords? ", "\r"},
              {"Choice? ", "F\r"},
              {"Words? ", "sourdough starter\r"},
              {"Nothing found", ""},
              {"Words? ", "\r"}},
             kLogOff}),
       0,
       ScanMissesLog(), "", ""},
      {"index", {"BASE.FIL"}, {{"\n\r" + kIndexFatal, ""}}, 1, {"Online: ANNA", kIndexFatal}, "",
       "Set?"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteBoard(dir_, NumberedItems(5));
    Remove("NELK.LOG");
    for (const std::string& name : c.removed) Remove(name);
    const CallEnd end = Call(c.script);
    EXPECT_EQ(Exited(c.status), end.status);
    EXPECT_EQ(c.log, end.log);
    if (!c.callerSees.empty()) {
      EXPECT_TRUE(Contains(end.caller, c.callerSees)) << Printable(c.callerSees);
    }
    if (!c.callerLacks.empty()) {
      EXPECT_FALSE(Contains(end.caller, c.callerLacks)) << Printable(c.callerLacks);
    }
  }
}

TEST_F(BoardCall, AnIndexOfAnyLengthGivesItsWholeRecordsOnly) {
  // After the whole records come the first bytes of one more; past 1104
  // records none is loaded.
  struct Case {
    int records;
    size_t extra;  // bytes of the record after them
    int loaded;
  };
  const Case kCases[] = {{3, 142, 3}, {0, 100, 0}, {1200, 5, 1104}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.records);
    std::string base;
    for (int n = 1; n <= c.records + 1; ++n) {
      const std::string name = "ITEM" + std::to_string(n) + ".TXT";
      base += IndexRecordBytes("B" + name, "COMMON", "Title " + std::to_string(n));
    }
    base.resize(static_cast<size_t>(c.records) * 143 + c.extra);
    dir_.WriteFile("BASE.FIL", base);
    Remove("NELK.LOG");
    const std::string count = std::to_string(c.loaded);
    const std::string last = c.loaded == 0 ? "NELK v5.0\n\r\n\r" : "Title " + count + "\n\r";
    const Script list = c.loaded > 20 ? Script{{"List? ", "J\r"}, {"Number? ", count + "\r"}}
                                      : Script{};
    const CallEnd end = Call(Join({{{"ITEMS: " + count + "\n\r", ""}},
                                   kLogo,
                                   {{"Choice? ", "L\r"}, {"All items " + count + " ", ""}},
                                   list,
                                   {{last, ""}, {"End of list\n\r", ""}, {"List? ", "Q\r"}},
                                   kLogOff}));
    EXPECT_EQ(Exited(0), end.status);
    const std::string beyond = "Title " + std::to_string(c.loaded + 1) + "\n\r";
    EXPECT_FALSE(Contains(end.caller, beyond)) << "a record past the loaded ones was shown";
  }
}

// Random bytes of every value but 26 (the end-of-file byte), from a fixed seed.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    seed = seed * 1664525u + 1013904223u;
    const char byte = static_cast<char>(seed >> 24);
    if (byte != '\x1a') bytes.push_back(byte);
  }
  return bytes;
}

// Reads until the text has come on the caller's side after the last
// occurrence of start (which may have come in long ago: a fast door sends
// all of a long output at once), looking only at the bytes that arrived since
// the last look: ReadUntil would search all of a long output again after
// every read. The ReadUntil place does not move.
::testing::AssertionResult AwaitAfterBulk(DoorProcess& door, std::string_view start,
                                          std::string_view text,
                                          std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const size_t started = door.CallerBytes().rfind(start);
  size_t from = started == std::string::npos ? 0 : started;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string& bytes = door.CallerBytes();
    if (bytes.find(text, from) != std::string::npos) return ::testing::AssertionSuccess();
    from = std::max(from, bytes.size() > text.size() ? bytes.size() - text.size() : 0);
    door.Drain(20ms);
  }
  return ::testing::AssertionFailure() << "\"" << Printable(text) << "\" did not come in time\n"
                                       << door.Describe();
}

// Runs nelkkey in the directory, drives C and D mapped to it.
FinishedRun RunBuilder(const ScratchDir& dir, std::vector<std::string> args = {}) {
  DoorOptions options;
  options.line = LineKind::kLocalPipes;
  options.program = kBuilderBinary;
  options.args = std::move(args);
  options.workDir = dir.path();
  options.env = {{"NELK_DRIVE_C", dir.path()}, {"NELK_DRIVE_D", dir.path()}};
  return RunToEnd(options);
}

// Item files no sysop should have, indexed by the builder and then searched
// and read by callers in both modes.
TEST(BadItems, BinaryNulLongAndCutFilesAreIndexedSearchedAndShown) {
  const ScratchDir dir;
  WriteOperatorFiles(dir);
  dir.WriteFile("DIR.FIL", CrLfLines({"D:\\ITEMS  The test items"}));
  std::string tenMiB;
  tenMiB.reserve(kTenMiB + 16);
  while (tenMiB.size() < kTenMiB) tenMiB += "word ";
  dir.WriteFile("items/BINARY.TXT", "X" + RandomBytes(256 << 10, 7));
  dir.WriteFile("items/EOF.TXT",
                "eof\r\nByte 26 inside\r\nbefore the mark\x1a after the mark\r\nmore\r\n");
  dir.WriteFile("items/LONG.TXT", "long\r\nTen MiB line\r\n" + tenMiB + "NEEDLE");
  dir.WriteFile("items/NULS.TXT", std::string(64 << 10, '\0'));
  dir.WriteFile("items/NULTEXT.TXT", "nul\r\nNULs below\r\n" + std::string(64 << 10, '\0'));
  dir.WriteFile("items/ONELINE.TXT", tenMiB);
  dir.WriteFile("items/PLAIN.TXT", CrLfLines({"plain", "Plain item", "plain text"}));

  const FinishedRun build = RunBuilder(dir);
  // NULS.TXT is logged: the index is written, with status 3.
  ASSERT_EQ(build.status, Exited(3)) << build.diagnostics;
  EXPECT_TRUE(Contains(build.screen, "Done.\n")) << Printable(build.screen);
  // Of the one 10 MiB line the first 64 KiB are read: 52429 words' bytes.
  EXPECT_EQ(dir.ReadFile("NELKKEY.LOG"),
            CrLfLines({"No NELK textfile: D:\\ITEMS\\NULS.TXT",
                       "Warning: keyword line of D:\\ITEMS\\ONELINE.TXT holds 52429 characters "
                       "without blanks; only the first 60 are stored and found"}));
  const std::string base = dir.ReadFile("BASE.FIL").value_or("");
  ASSERT_EQ(base.size(), 6 * 143u);
  EXPECT_EQ(base.substr(143, 143), IndexRecordBytes("BEOF.TXT", "EOF", "Byte 26 inside"));
  EXPECT_EQ(base.substr(2 * 143, 143), IndexRecordBytes("BLONG.TXT", "LONG", "Ten MiB line"));
  std::string words;  // the one line's keywords as stored: blanks gone, cut at 60
  while (words.size() < 60) words += "WORD";
  EXPECT_EQ(base.substr(4 * 143, 143), IndexRecordBytes("BONELINE.TXT", words, ""));

  const auto view = [](const std::string& number, const std::string& name, const std::string& seen,
                       const std::string& prompt) {
    std::string shown = name;  // as the record's key has it: 12 bytes
    shown.resize(12, ' ');
    return Script{{"List? ", number + "\r"},
                  {"File: " + shown + " (in The test items)", ""},
                  {seen, ""},
                  {prompt, "Q\r"}};
  };
  // Each search reads all of the long files, and a pseudo-terminal passes
  // ten MiB slowly: the ASCII call over the socket searches and reads the long
  // line, the ANSI call over the terminal reads the others.
  const Script fullText = {{"Choice? ", "F\r"},
                           {"Words? ", "needle\r"},
                           {" 1 found. List? ", "N\r"},
                           {"Words? ", "after\r"},  // only after the byte 26
                           {"Nothing found", ""},
                           {"Words? ", "\r"}};
  for (const LineKind line : {LineKind::kTelnetSocketNoTerminal, LineKind::kStdioPty}) {
    const bool ascii = line == LineKind::kTelnetSocketNoTerminal;
    SCOPED_TRACE(ascii ? "telnet, ASCII" : "stdio, ANSI");
    std::remove(dir.PathOf("NELK.LOG").c_str());
    DoorProcess door(
        BoardDoor(dir, line, {ascii ? "-P3" : "-P0", "-NANNA", ascii ? "-ASC" : "-ANS"}));
    const std::string longHeader = "File: LONG.TXT     (in The test items)";
    const Script viewLong = {{"List? ", "3\r"}, {longHeader, ""}};
    ASSERT_TRUE(Converse(door, Side::kCaller,
                         Join({{{"ITEMS: 6\n\r", ""}},
                               kLogo,
                               {{"Choice? ", "L\r"}, {"Plain item\n\r", ""}},
                               view("1", "BINARY.TXT", "\n\r", "Page? "),
                               view("2", "EOF.TXT", "before the mark\n\r\n\r", "End? "),
                               ascii ? viewLong : Script{}})));
    if (ascii) {
      // A page shows the line's first 64 KiB; the rest is passed over.
      std::string shown;
      while (shown.size() < 64 * 1024) shown += "word ";
      shown.resize(64 * 1024);
      ASSERT_TRUE(AwaitAfterBulk(door, longHeader, shown + "\n\r\n\rEnd of text", 60s));
    }
    EXPECT_TRUE(Converse(door, Side::kCaller,
                         Join({ascii ? Script{{"End? ", "Q\r"}} : Script{},
                               view("4", "NULTEXT.TXT", "End of text\n\r", "End? "),
                               // One line and no title: read past its end, back to the menu.
                               {{"List? ", "5\r"}},
                               ascii ? fullText : Script{},
                               kLogOff}),
                         60s));
    EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
    EXPECT_TRUE(NoSanitizerReport(door));
    EXPECT_FALSE(Contains(door.CallerBytes(), "after the mark"));
    EXPECT_FALSE(Contains(door.CallerBytes(), "File: ONELINE.TXT"));
    Texts log = {"Online: ANNA", std::string("MODE: ") + (ascii ? "ASCII" : "ANSI") + " / A",
                 "Reading D:\\ITEMS\\BINARY.TXT", "Reading D:\\ITEMS\\EOF.TXT"};
    if (ascii) log.push_back("Reading D:\\ITEMS\\LONG.TXT");
    log.insert(log.end(), {"Reading D:\\ITEMS\\NULTEXT.TXT", "ERROR:  CODE= 62", "* OFFLINE *"});
    Texts logged = DoorLogTexts(dir.path());
    EXPECT_TRUE(TakeCallerAddress(logged, door));
    EXPECT_EQ(logged, log);
  }
}

TEST_F(BoardCall, UnbalancedQuotesEndTheFieldAtTheEndOfItsLine) {
  std::string lines = CrLfLines(BoardPromptLines({{2, "\"All items, every one"},
                                                  {37, "\"Log off?"},  // an odd line: taken whole
                                                  {38, "\"YN"}}));
  lines.resize(lines.size() - 2);  // and the last line, "in", without its line end
  dir_.WriteFile("LINES_A.FIL", lines);
  dir_.WriteFile("COLOR.FIL",
                 CrLfLines({"\"1;33 prompts", "0;37 text", "1;36 numbers", "0;32 titles"}));
  dir_.WriteFile("BBS.ANS", CrLfLines({"\"ANNA, of Town"}));
  const CallEnd end = Call(Join({kLogo,
                                 {{"Choice? ", "L\r"},
                                  {"\x1b[0;1;33mAll items, every one 5", ""},
                                  {"Title 5\n\r", ""},
                                  {"List? ", "1\r"},
                                  {"File: ITEM1.TXT    (in The test items)", ""},
                                  {"End? ", "Q\r"},
                                  {"List? ", "Q\r"},
                                  {"Choice? ", "G\r"},
                                  {"\"Log off? ", "Y\r"},
                                  {"Bye", ""}}}));
  EXPECT_EQ(Exited(0), end.status);
  EXPECT_EQ((Texts{"Online: ANNA, of Town", "MODE: ANSI / A", "Reading D:\\ITEMS\\ITEM1.TXT",
                   "* OFFLINE *"}),
            end.log);
}

TEST_F(BoardCall, MenuAndLogoFilesTooShortToShow) {
  const std::string kMenuFatal = "NO OR BAD FILE MENU_A.ANS OR MENU_A.ASC,  program aborted";
  const std::string kLogoUnusable =
      "Logo file LOGO.ANS not shown: it has fewer than two lines; using set A";
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    Script script;
    int status;
    Texts log;
    std::string local;  // on the local screen too (when not empty)
  };
  const Texts fatalLog = {"Online: ANNA", "MODE: ANSI / A", kMenuFatal};
  const Texts callLog = {"Online: ANNA", "MODE: ANSI / A", "* OFFLINE *"};
  const Case kCases[] = {
      {"menu of one line", "MENU_A.ANS", "KLORGHAFS\r\n",
       Join({kLogo, {{kClear + kMenuFatal, ""}}}), 1, fatalLog, ""},
      {"menu of one line without its end", "MENU_A.ANS", "KLORGHAFS",
       Join({kLogo, {{kClear + kMenuFatal, ""}}}), 1, fatalLog, ""},
      {"empty menu", "MENU_A.ANS", "", Join({kLogo, {{"1" + kMenuFatal, ""}}}), 1, fatalLog,
       ""},
      {"menu of two lines", "MENU_A.ANS", "KLORGHAFS\r\nChoice?\r\n",
       Join({kLogo, {{kClear + "\r\x1b[KChoice? ", "G\r"}, {"Log off? ", "Y\r"}}}), 0, callLog,
       ""},
      {"logo of one line", "LOGO.ANS", "12\r\n", Join({{{"ITEMS: 5\n\r" + kClear, ""}}, kLogOff}),
       0, {"Online: ANNA", kLogoUnusable, "MODE: ANSI / A", "* OFFLINE *"}, kLogoUnusable},
      {"logo of two lines", "LOGO.ANS", "12\r\nSet?\r\n",
       Join({{{"ITEMS: 5\n\r\r\x1b[KSet? ", "1\r"}}, kLogOff}), 0, callLog, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteBoard(dir_, NumberedItems(5));
    Remove("NELK.LOG");
    dir_.WriteFile(c.file, c.bytes);
    const CallEnd end = Call(c.script);
    EXPECT_EQ(Exited(c.status), end.status);
    EXPECT_EQ(c.log, end.log);
    if (!c.local.empty()) {
      EXPECT_TRUE(Contains(end.local, c.local)) << Printable(end.local);
    }
  }
}

// The door takes 49 directories of DIR.FIL, the builder 254; the rest of a
// long DIR.FIL is never read.
TEST(LongDirFile, TenThousandLinesForTheBuilderAndTheDoor) {
  const ScratchDir dir;
  WriteOperatorFiles(dir);
  std::vector<std::string> rows;
  for (int n = 1; n <= 48; ++n) rows.push_back("\\none" + std::to_string(n));
  rows.push_back("\\dir49  The forty-ninth");
  rows.push_back("\\dir50  The fiftieth");
  for (int n = 51; rows.size() < 9998; ++n) {
    const std::string kinds[] = {"; comment " + std::to_string(n), "", "   ",
                                 "\\none" + std::to_string(n)};
    rows.push_back(kinds[n % 4]);
  }
  rows.push_back("ITEMS");     // relative: would be logged if it were read
  rows.push_back("\\dir9999");  // would end the run with code 5 if it were read
  dir.WriteFile("DIR.FIL", CrLfLines(rows));
  dir.WriteFile("dir49/FORTY.TXT", CrLfLines({"forty", "In directory 49", "text 49"}));
  dir.WriteFile("dir50/FIFTY.TXT", CrLfLines({"fifty", "In directory 50", "text 50"}));
  dir.WriteFile("dir9999/LAST.TXT", CrLfLines({"last", "In directory 9999"}));

  // The missing directories are logged; they would keep the old index, so
  // -F writes the new one, with status 3.
  const FinishedRun build = RunBuilder(dir, {"-F"});
  ASSERT_EQ(build.status, Exited(3)) << build.diagnostics;
  EXPECT_TRUE(Contains(build.screen, "Done.\n"));
  EXPECT_EQ(dir.ReadFile("BASE.FIL"),
            IndexRecordBytes("rFORTY.TXT", "FORTY", "In directory 49") +
                IndexRecordBytes("sFIFTY.TXT", "FIFTY", "In directory 50"));
  const std::string log = dir.ReadFile("NELKKEY.LOG").value_or("");
  size_t empty = 0;
  for (size_t at = log.find("Empty or illegal directory: C:\\none"); at != std::string::npos;
       at = log.find("Empty or illegal directory: C:\\none", at + 1)) {
    ++empty;
  }
  EXPECT_EQ(empty, 252u);  // 254 directories, two of them with items
  EXPECT_FALSE(Contains(log, "Illegal directory name")) << log.substr(log.size() - 200);

  DoorOptions options = BoardDoor(dir, LineKind::kStdioPty, {"-P0", "-NANNA", "-ASC"});
  options.env.emplace_back("NELK_DRIVE_C", dir.path());
  DoorProcess door(options);
  EXPECT_TRUE(Converse(door, Side::kCaller,
                       Join({kLogo,
                             {{"Choice? ", "L\r"},
                              {"In directory 50\n\r", ""},
                              {"List? ", "1\r"},
                              {"File: FORTY.TXT    (in The forty-ninth)", ""},
                              {"text 49\n\r", ""},
                              {"End? ", "Q\r"},
                              {"List? ", "2\r"},  // directory 50: beyond the door's 49
                              {std::string(board::kMissingFile), "\r"},
                              {"List? ", "Q\r"}},
                             kLogOff})));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  EXPECT_TRUE(NoSanitizerReport(door));
  EXPECT_EQ(DoorLogTexts(dir.path()),
            (Texts{"Online: ANNA", "MODE: ASCII / A", "Reading \\dir49\\FORTY.TXT",
                   "ERROR: FILE BASE.FIL DOES NOT MATCH FILE DIR.FIL",
                   "       RUN NELKKEY OR DELETE FILE DIR.FIL, SEE MANUAL",
                   "File not found: FIFTY.TXT", "* OFFLINE *"}));
}

}  // namespace
}  // namespace nelk
