// Fatal ends of the real door: standard error names the file and why, the caller never sees it.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 15s;

const std::string kMenuFatal = "NO OR BAD FILE MENU_A.ANS OR MENU_A.ASC,  program aborted";
const std::string kLinesFatal = "NO OR BAD FILE LINES_x.FIL\n\n\rProgram aborted\n\r";
const std::string kIndexFatal = "NO OR BAD FILE BASE.FIL, Program aborted";
const std::string kTooShortMenu = "too short (a menu needs a key line, a screen and a prompt)";
const std::string kMissing = "No such file or directory";

const Script kLogo = {{"Set? ", "1\r"}};

// What a case does to one file of the board before the call.
enum class Change { kRemove, kWrite, kDirectory };

struct Case {
  const char* name;
  const char* file;
  Change change;
  std::string bytes;    // for kWrite
  LineKind line;
  const char* command;  // the door's command in a shell, "$0" the door
  Script script;
  int status;
  std::string reason;   // on standard error after "nelk: <path of file>: "; empty: nothing
};

// The board's call with one file changed, run through the shell command.
void RunCase(const Case& c) {
  const ScratchDir dir;
  WriteBoard(dir, NumberedItems(5));
  std::filesystem::remove(dir.PathOf(c.file));
  if (c.change == Change::kWrite) dir.WriteFile(c.file, c.bytes);
  if (c.change == Change::kDirectory) dir.MakeDir(c.file);
  DoorOptions options = BoardDoor(dir, c.line, {"-c", c.command, kDoorBinary});
  options.program = "/bin/sh";
  DoorProcess door(options);
  EXPECT_TRUE(Converse(door, Side::kCaller, c.script));
  EXPECT_EQ(Exited(c.status), door.WaitExit(kBound)) << door.Describe();
  EXPECT_TRUE(NoSanitizerReport(door));
  const std::string expected =
      c.reason.empty() ? "" : "nelk: " + dir.PathOf(c.file) + ": " + c.reason + "\n";
  EXPECT_EQ(Printable(expected), Printable(door.DiagnosticBytes()));
  EXPECT_EQ(std::string::npos, door.CallerBytes().find("nelk:")) << Printable(door.CallerBytes());
}

// A fatal end tells the sysop on standard error which file failed (the one
// tried last) and why; a call that ends well writes nothing there.
TEST(FatalEnd, NamesTheFileAndTheReasonOnStandardError) {
  const char* kTelnet = "exec \"$0\" -P3";
  const Script kFatalMenu = Join({kLogo, {{kMenuFatal, ""}}});
  const Case kCases[] = {
      {"nothing wrong", "COLOR.FIL", Change::kWrite, "1;33 prompts\r\n", LineKind::kTelnetSocket,
       kTelnet, Join({kLogo, {{"Choice? ", "G\r"}, {"Log off? ", "Y\r"}, {"Bye", ""}}}), 0, ""},
      {"both menus missing: the ASCII one is tried last", "MENU_A.ASC", Change::kRemove, "",
       LineKind::kTelnetSocket, "rm MENU_A.ANS; exec \"$0\" -P3", kFatalMenu, 1, kMissing},
      {"a menu of one line", "MENU_A.ANS", Change::kWrite, "KLORGHAFS\r\n",
       LineKind::kTelnetSocket, kTelnet, kFatalMenu, 1, kTooShortMenu},
      {"an empty menu", "MENU_A.ANS", Change::kWrite, "", LineKind::kTelnetSocket, kTelnet,
       kFatalMenu, 1, kTooShortMenu},
      {"a directory as the menu", "MENU_A.ASC", Change::kDirectory, "", LineKind::kStdioPty,
       "rm MENU_A.ANS; exec \"$0\" -P0", kFatalMenu, 1, "Is a directory"},
      {"prompt lines missing", "LINES_A.FIL", Change::kRemove, "", LineKind::kTelnetSocket,
       kTelnet, Join({kLogo, {{kLinesFatal, ""}}}), 1, kMissing},
      {"prompt lines too short", "LINES_A.FIL", Change::kWrite,
       CrLfLines(BoardPromptLines()).substr(0, 200), LineKind::kTelnetSocket, kTelnet,
       Join({kLogo, {{kLinesFatal, ""}}}), 1, "too short (fewer than forty lines)"},
      {"index missing", "BASE.FIL", Change::kRemove, "", LineKind::kTelnetSocket, kTelnet,
       {{kIndexFatal, ""}}, 1, kMissing},
      {"a directory as the index", "BASE.FIL", Change::kDirectory, "", LineKind::kStdioPty,
       "exec \"$0\" -P0", {{kIndexFatal, ""}}, 1, "Is a directory"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunCase(c);
  }
}

// When standard error is the caller's line (a BBS that gives a stdio door its
// pseudo-terminal as descriptor 2 too, or the socket) nothing is written
// there; a pipe that nobody reads, full to the brim, loses the line and the
// door ends all the same.
TEST(FatalEnd, NeverWritesToTheCallerNorWaitsForStandardError) {
  const Script kFatalMenu = Join({kLogo, {{kMenuFatal, ""}}});
  const Case kCases[] = {
      {"standard error on the stdio line", "MENU_A.ASC", Change::kRemove, "",
       LineKind::kStdioPty, "rm MENU_A.ANS; exec \"$0\" -P0 2>&1", kFatalMenu, 1, ""},
      {"standard error on the telnet socket", "MENU_A.ASC", Change::kRemove, "",
       LineKind::kTelnetSocket, "rm MENU_A.ANS; exec \"$0\" -P3 2>&3", kFatalMenu, 1, ""},
      {"standard error a full pipe", "MENU_A.ASC", Change::kRemove, "", LineKind::kTelnetSocket,
       "rm MENU_A.ANS; mkfifo full; exec 4<>full; rm full; "
       "dd if=/dev/zero of=/dev/fd/4 bs=1M count=1 oflag=nonblock 2>/dev/null; "
       "exec \"$0\" -P3 2>&4 4>&-",
       kFatalMenu, 1, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunCase(c);
  }
}

}  // namespace
}  // namespace nelk
