// The end-to-end harness itself, proven with /bin/cat, /bin/sh and /bin/sleep as the child.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/terminal_settings.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

// Options not named here keep the defaults of DoorOptions; tests that need an environment or a
// working directory set those on the returned value.
DoorOptions Program(LineKind line, std::string program, std::vector<std::string> args = {}) {
  DoorOptions options;
  options.line = line;
  options.program = std::move(program);
  options.args = std::move(args);
  return options;
}

// The script is the last argument, so whatever a test appends to args afterwards reaches the shell
// as $0, then $1 and so on.
DoorOptions Shell(LineKind line, const std::string& script) {
  return Program(line, "/bin/sh", {"-c", script});
}

// What each open descriptor of a process points at, from /proc.
std::map<int, std::string> OpenDescriptors(pid_t pid) {
  std::map<int, std::string> open;
  const std::string directory = "/proc/" + std::to_string(pid) + "/fd";
  // The directory belongs to the other process, so the descriptor this iteration opens does not
  // show up in the result.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    // Each entry is named by its descriptor number and links to its target, such as "/dev/pts/4"
    // or "pipe:[123]"; for pipes and sockets the target is no real path, so the link is read but
    // not followed.
    open[std::stoi(entry.path().filename().string())] =
        std::filesystem::read_symlink(entry.path()).string();
  }
  return open;
}

// The session and controlling terminal of a process, from /proc/<pid>/stat.
struct SessionInfo {
  // Both stay 0 when the stat file cannot be read; a ttyNumber of 0 also means a process without a
  // controlling terminal.
  long session = 0;
  long ttyNumber = 0;
};

SessionInfo SessionOf(pid_t pid) {
  // The command name may itself hold blanks and parentheses, so the fields are counted from the
  // last ")". With "12 (a) b) S 1 12 12 34816" the rest is " S 1 12 12 34816", giving session 12
  // and terminal 34816. An empty text makes rfind return npos, npos + 1 wraps to 0, and the reads
  // simply fail.
  const std::string stat =
      ReadFileBytes("/proc/" + std::to_string(pid) + "/stat").value_or("");
  // The fields after the command name "(...)": state ppid pgrp session tty_nr.
  std::istringstream rest(stat.substr(stat.rfind(')') + 1));
  std::string state;
  long parent = 0;
  long group = 0;
  SessionInfo info;
  rest >> state >> parent >> group >> info.session >> info.ttyNumber;
  return info;
}

// compare cuts its range to the length of the text, so a text shorter than the prefix gives false
// and does not throw.
bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(DoorLogTest, ParsesWellFormedLinesAndNamesTheFirstBadOne) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::vector<std::string> texts;
    bool wellFormed;
  };
  // One blank after the time separates it from the text and any further one belongs to the text,
  // hence " two". A "Pid 4711: " tag is taken off the text, while "Pid x: " is not a number and
  // stays in it. The texts of ill-formed cases are left empty because they are not compared.
  const Case kCases[] = {
      {"empty", "", {}, true},
      {"two lines", "03-05-1991 / 14:07:09 Online: X\r\n12-31-2024 / 23:59:59  two\r\n",
       {"Online: X", " two"}, true},
      {"empty text", "01-01-2000 / 00:00:00 \r\n", {""}, true},
      {"no CR", "03-05-1991 / 14:07:09 text\n", {}, false},
      {"no final CR LF", "03-05-1991 / 14:07:09 text", {}, false},
      {"lone LF inside", "03-05-1991 / 14:07:09 a\nb\r\n", {}, false},
      {"two-digit year", "03-05-91 / 14:07:09 text\r\n", {}, false},
      {"month 13", "13-05-1991 / 14:07:09 text\r\n", {}, false},
      {"hour 24", "03-05-1991 / 24:07:09 text\r\n", {}, false},
      {"no blank before text", "03-05-1991 / 14:07:09text\r\n", {}, false},
      {"slashes in date", "03/05/1991 / 14:07:09 text\r\n", {}, false},
      {"a pid", "03-05-1991 / 14:07:09 Pid 4711: Online: X\r\n", {"Online: X"}, true},
      {"no pid", "03-05-1991 / 14:07:09 Pid x: Online\r\n", {"Pid x: Online"}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ParsedLog log = ParseDoorLog(c.bytes);
    EXPECT_EQ(log.error.empty(), c.wellFormed) << log.error;
    if (c.wellFormed) {
      EXPECT_EQ(LogTexts(log), c.texts);
    }
  }
  const ParsedLog stamped =
      ParseDoorLog("03-05-1991 / 14:07:09 x\r\n03-05-1991 / 14:07:10 Pid 12: y\r\n");
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(stamped.lines.size(), 2u);
  const LogLine& line = stamped.lines[0];
  // Compared as one vector, so a failure shows all six fields together and a swapped month and day
  // is easy to see.
  EXPECT_EQ((std::vector<int>{line.month, line.day, line.year, line.hour, line.minute,
                              line.second}),
            (std::vector<int>{3, 5, 1991, 14, 7, 9}));
  EXPECT_EQ(line.pid, std::nullopt);
  EXPECT_EQ(stamped.lines[1].pid, 12);
}

TEST(DoorProcessTest, EachLineKindGivesTheChildExactlyItsDescriptors) {
  struct Case {
    LineKind line;
    const char* fd0;  // what descriptor 0 points at (prefix)
    const char* fd1;
    bool socketAt3;
    bool controllingTerminal;
  };
  const Case kCases[] = {
      {LineKind::kLocalPty, "/dev/pts/", "/dev/pts/", false, true},
      {LineKind::kLocalPipes, "pipe:", "pipe:", false, false},
      {LineKind::kStdioPty, "/dev/pts/", "/dev/pts/", false, true},
      {LineKind::kTelnetSocket, "/dev/pts/", "/dev/pts/", true, true},
      {LineKind::kTelnetSocketNoTerminal, "/dev/null", "pipe:", true, false},
  };
  // A descriptor of the harness without close-on-exec must not reach the child.
  const UniqueFd stray(::open("/dev/null", O_RDONLY));
  // If this open failed there would be nothing to leak, and the descriptor counts below would
  // prove nothing.
  ASSERT_TRUE(stray.valid());
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.line));
    // The shell says it is ready once its start (the loader's own files
    // included) is over; its descriptors stay as they are while it loops.
    DoorProcess child(Shell(c.line, "echo ready; while :; do sleep 1; done"));
    // With kStdioPty the child's standard output is the caller's line; with the other kinds it is
    // the local screen.
    const Side out = c.line == LineKind::kStdioPty ? Side::kCaller : Side::kLocal;
    ASSERT_TRUE(child.ReadUntil(out, "ready", 5s));
    const std::map<int, std::string> open = OpenDescriptors(child.pid());
    // The exact count is what catches the stray descriptor: inherited, it would make four or five
    // entries instead of three or four.
    ASSERT_EQ(open.size(), c.socketAt3 ? 4u : 3u);
    EXPECT_TRUE(StartsWith(open.at(0), c.fd0)) << open.at(0);
    EXPECT_TRUE(StartsWith(open.at(1), c.fd1)) << open.at(1);
    EXPECT_TRUE(StartsWith(open.at(2), "pipe:")) << open.at(2);
    if (c.socketAt3) {
      EXPECT_TRUE(StartsWith(open.at(3), "socket:")) << open.at(3);
    }
    const SessionInfo session = SessionOf(child.pid());
    // A session's id is the pid of its leader, so this holds only if the child started a session
    // of its own, which is expected even without a terminal.
    EXPECT_EQ(session.session, child.pid());
    EXPECT_EQ(session.ttyNumber != 0, c.controllingTerminal);
    // The script loops for good, so the child has to be killed, and the status must name that
    // signal.
    EXPECT_EQ(child.Kill(), KilledBy(SIGKILL));
  }
}

TEST(DoorProcessTest, PtyEchoesAndClosingTheMasterHangsUpTheSessionLeader) {
  for (const LineKind line : {LineKind::kLocalPty, LineKind::kStdioPty}) {
    SCOPED_TRACE(static_cast<int>(line));
    DoorProcess cat(Program(line, "/bin/cat"));
    const Side side = line == LineKind::kStdioPty ? Side::kCaller : Side::kLocal;
    ASSERT_TRUE(cat.Send("hello\n"));
    // The terminal's echo, then cat's copy; both with the terminal's CR LF.
    EXPECT_TRUE(cat.ReadUntil(side, "hello\r\nhello\r\n", 5s));
    // cat does not handle SIGHUP, so the signal itself must show up as the cause of its end.
    cat.HangUp();
    EXPECT_EQ(cat.WaitExit(5s), KilledBy(SIGHUP)) << cat.Describe();
  }
}

TEST(DoorProcessTest, SocketCarriesTheCallerAndThePtyTheConsoleSeparately) {
  // The shell writes to the terminal first; exec then puts cat in its place with input and output
  // both on descriptor 3, the socket.
  DoorProcess door(
      Shell(LineKind::kTelnetSocket, "echo console; exec cat <&3 >&3"));
  EXPECT_TRUE(door.ReadUntil(Side::kLocal, "console\r\n", 5s));
  // The explicit length keeps the final NUL, at which a plain C string would stop. Byte 0xff,
  // special in the telnet protocol, must come back unchanged too.
  ASSERT_TRUE(door.Send(std::string("ping\xff\0", 6)));
  EXPECT_TRUE(door.ReadUntil(Side::kCaller, std::string("ping\xff\0", 6), 5s));
  door.HangUp();
  // Status 0 shows that cat met the end of file on the socket and was not ended by a signal.
  EXPECT_EQ(door.WaitExit(5s), Exited(0)) << door.Describe();
  EXPECT_EQ(door.CallerBytes().find("console"), std::string::npos);
  EXPECT_EQ(door.LocalScreenBytes().find("ping"), std::string::npos);
}

TEST(DoorProcessTest, HangUpWithoutTerminalGivesEndOfFile) {
  struct Case {
    LineKind line;
    const char* script;
  };
  // cat returns only at end of file, so "gone" proves both that the input ended and that the shell
  // outlived the hang-up.
  const Case kCases[] = {
      {LineKind::kTelnetSocketNoTerminal, "cat <&3; echo gone"},
      {LineKind::kLocalPipes, "cat; echo gone"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    DoorProcess door(Shell(c.line, c.script));
    // There is no need to wait for cat to start: an end of file that comes early is still there
    // when it first reads.
    door.HangUp();
    EXPECT_EQ(door.WaitExit(5s), Exited(0)) << door.Describe();
    EXPECT_EQ(door.LocalScreenBytes(), "gone\n");
  }
}

TEST(DoorProcessTest, PassesArgumentsEnvironmentDirectoryAndExitCode) {
  const ScratchDir dir;
  ::setenv("NELK_DRIVE_Q", "/harness/own", 1);
  // The script prints four values between bars, so an empty one shows as two bars side by side;
  // the standard error text and exit code 7 are checked apart from them.
  DoorOptions options = Shell(LineKind::kLocalPipes,
                              "printf '%s|%s|%s|%s' \"$0\" \"$NELK\" \"$NELK_DRIVE_Q\" "
                              "\"$(pwd)\"; echo oops >&2; exit 7");
  // Becomes $0, as it follows the script given to -c; the blank inside it shows that arguments are
  // not split.
  options.args.push_back("first arg");
  options.env = {{"NELK", "C:\\DOOR"}};
  options.workDir = dir.path();
  DoorProcess door(options);
  EXPECT_EQ(door.WaitExit(5s), Exited(7));
  ::unsetenv("NELK_DRIVE_Q");
  // The empty third field is the point: NELK_DRIVE_Q is set in the harness's own environment and
  // must not be handed on to the child.
  EXPECT_EQ(door.LocalScreenBytes(), "first arg|C:\\DOOR||" + dir.path());
  EXPECT_EQ(door.DiagnosticBytes(), "oops\n");
}

TEST(DoorProcessTest, WaitTimesOutAndKillEndsTheChild) {
  DoorProcess sleeper(Program(LineKind::kLocalPipes, "/bin/sleep", {"30"}));
  // A wait that runs out reports nullopt and leaves the child running, so the Kill below still has
  // something to end.
  EXPECT_EQ(sleeper.WaitExit(200ms), std::nullopt);
  EXPECT_EQ(sleeper.Kill(), KilledBy(SIGKILL));
  // The child has already been reaped by now, so the status must have been remembered, and even a
  // bound of zero returns it.
  EXPECT_EQ(sleeper.WaitExit(0ms), KilledBy(SIGKILL));
}

TEST(DoorProcessTest, OutputIsDrainedWhileWaitingForTheEnd) {
  struct Case {
    LineKind line;
    const char* script;
    Side side;
  };
  // Far more than a pipe, a terminal or a socket buffer holds.
  const Case kCases[] = {
      {LineKind::kLocalPipes, "head -c 1000000 /dev/zero", Side::kLocal},
      {LineKind::kLocalPty, "head -c 1000000 /dev/zero", Side::kLocal},
      {LineKind::kTelnetSocket, "head -c 1000000 /dev/zero >&3", Side::kCaller},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    DoorProcess door(Shell(c.line, c.script));
    // If the wait did not read meanwhile, head would block on a full buffer and never exit, and
    // this would run into the bound.
    EXPECT_EQ(door.WaitExit(30s), Exited(0));
    const std::string& bytes = c.side == Side::kCaller ? door.CallerBytes()
                                                       : door.LocalScreenBytes();
    // The terminal rewrites line feeds but leaves NUL bytes alone, so the same size is expected on
    // every kind of line.
    EXPECT_EQ(bytes, std::string(1000000, '\0'));
  }
}

TEST(DoorProcessTest, ReadUntilMatchesInOrderAndStopsAtTheEnd) {
  DoorProcess door(Shell(LineKind::kLocalPipes, "printf 'a-b-a'"));
  EXPECT_TRUE(door.ReadUntil(Side::kLocal, "a", 5s));
  // Each match uses up the output to its end, so this finds the second "a" of "a-b-a" and leaves
  // none for the third call.
  EXPECT_TRUE(door.ReadUntil(Side::kLocal, "a", 5s));
  const ::testing::AssertionResult third = door.ReadUntil(Side::kLocal, "a", 60s);
  EXPECT_FALSE(third);
  // The message tells the two failures apart: the call gave up because the output ended, not
  // because its 60 seconds ran out.
  EXPECT_NE(std::string(third.message()).find("before it ended"), std::string::npos)
      << third.message();
  // The child wrote only to the local side, and that output must not count as the caller's.
  EXPECT_FALSE(door.ReadUntil(Side::kCaller, "a", 5s));
}

TEST(DoorProcessTest, TerminalSettingsShowWhatTheChildLeftBehind) {
  // stty changes the terminal on its standard input, and the change belongs to the terminal, so it
  // can still be read after the child has ended.
  DoorProcess door(Shell(LineKind::kStdioPty, "stty raw -echo"));
  EXPECT_EQ(door.WaitExit(5s), Exited(0)) << door.Describe();
  const std::optional<termios> before = door.InitialTerminalSettings(Side::kCaller);
  const std::optional<termios> after = door.TerminalSettings(Side::kCaller);
  ASSERT_TRUE(before && after);
  EXPECT_NE(before->c_lflag & ECHO, 0u);
  EXPECT_EQ(after->c_lflag & ECHO, 0u);
  EXPECT_FALSE(SameTerminalSettings(*before, *after));
  // Guards against a comparison that calls any two settings different, which the check above would
  // not notice.
  EXPECT_TRUE(SameTerminalSettings(*before, *before));
}

TEST(DoorProcessTest, ProgramThatCannotBeExecutedThrows) {
  EXPECT_THROW(DoorProcess(Program(LineKind::kLocalPty, "/nonexistent/program")),
               std::runtime_error);
  // The program is an ordinary one here, so that the missing working directory is what makes the
  // start fail.
  DoorOptions options = Program(LineKind::kLocalPipes, "/bin/true");
  options.workDir = "/nonexistent/directory";
  // The braces matter: DoorProcess(options) as a statement would declare a new variable named
  // options instead of starting a process with these.
  EXPECT_THROW(DoorProcess{options}, std::runtime_error);
}

}  // namespace
}  // namespace nelk
