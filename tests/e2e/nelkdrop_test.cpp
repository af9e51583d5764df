// The drop-file launcher run for real: drop files as BBS packages write them, the door it starts and how.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/process_memory.h"
#include "harness/test_board.h"
#include "harness/unique_fd.h"
#include "launcher/drop_file_samples.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using drop_samples::DropBytes;
using drop_samples::kDoor32;
using drop_samples::kDoorSys;
using Clock = std::chrono::steady_clock;

// Builds drop files in a scratch directory, runs the launcher binary on them and checks the exit
// status, the diagnostic text and what the started door saw. With the first fixture a shell script
// takes the door's place, and the tests compare the record it leaves with an expected list. The
// derived fixture links the real door instead and judges it by its prompts and its log. Tests of
// --connect also play the BBS's end over a loopback listener, which must be open before the
// launcher starts, and they keep draining the process while they wait on the socket.
constexpr auto kBound = 15s;

// Stands in for the door: writes how it was started to DOOR-RUN.TXT beside
// itself (its process, each argument, what descriptor 3 is) and says hello on
// descriptor 3 when that is a socket. Only shell built-ins: PATH may be bare.
constexpr const char* kFakeDoor =
    "#!/bin/sh\n"
    "{\n"
    "  echo \"pid $$\"\n"
    "  for a in \"$@\"; do echo \"[$a]\"; done\n"
    "  if [ -S /proc/self/fd/3 ]; then echo 'fd3 socket'; printf 'door here' >&3\n"
    "  elif [ -t 3 ]; then echo 'fd3 terminal'\n"
    "  elif [ -e /proc/self/fd/3 ]; then echo 'fd3 other'\n"
    "  else echo 'fd3 closed'; fi\n"
    "} > \"${0%/*}/DOOR-RUN.TXT\"\n"
    "exit 7\n";

// A listening TCP socket on 127.0.0.1, as a BBS opens one for a door to connect back to.
class LoopbackListener {
 public:
  // The zeroed address leaves the port 0, so the kernel picks a free one and getsockname tells
  // which. Close-on-exec keeps the listener out of the started processes, where a stray descriptor
  // 3 would falsify what the fake door reports.
  LoopbackListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    // The order matters: getsockname can name the chosen port only after bind. The first failing
    // call stops the chain and throws.
    if (::bind(fd_.get(), generic, size) != 0 || ::listen(fd_.get(), 1) != 0 ||
        ::getsockname(fd_.get(), generic, &size) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }

  int port() const { return port_; }

  // The next connection, while the door keeps being read; invalid after the bound.
  UniqueFd Accept(DoorProcess& door) const {
    const auto deadline = Clock::now() + kBound;
    while (Clock::now() < deadline) {
      pollfd waiting{fd_.get(), POLLIN, 0};
      // Polling first keeps accept4 from blocking past the deadline. The wait is cut into 20 ms
      // slices so that the process's own output is drained in between.
      if (::poll(&waiting, 1, 20) == 1) {
        return UniqueFd(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      }
      door.Drain(10ms);
    }
    return UniqueFd();
  }

 private:
  UniqueFd fd_;
  int port_ = 0;
};

// Reads the connection until expected has come (after what was matched
// before), the door kept being read all the while.
::testing::AssertionResult ReadSocketUntil(int fd, std::string& received, size_t& matched,
                                           std::string_view expected, DoorProcess& door) {
  const auto deadline = Clock::now() + kBound;
  // The search starts at matched, so a prompt already answered can't satisfy a later wait. All
  // received bytes are kept, so text split over two reads is still found.
  while (received.find(expected, matched) == std::string::npos) {
    if (Clock::now() >= deadline) {
      return ::testing::AssertionFailure() << "no \"" << Printable(expected) << "\" in \""
                                           << Printable(received) << "\"" << door.Describe();
    }
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 20) == 1) {
      char buffer[4096];
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      // 0 means the other end closed, a negative value an error. Either fails the wait at once,
      // and by then everything received earlier has been searched.
      if (got <= 0) return ::testing::AssertionFailure() << "connection ended: " << door.Describe();
      received.append(buffer, static_cast<size_t>(got));
    }
    door.Drain(0ms);
  }
  // Moves past the match for the next call: "door here" found at offset 0 sets matched to 9.
  matched = received.find(expected, matched) + expected.size();
  return ::testing::AssertionSuccess();
}

// The scratch layout the tests share: bin holds a copy of the launcher, node is its working
// directory and holds the drop files. GoogleTest makes a new fixture for each test, so files carry
// over only between the cases within one test.
class NelkdropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_ = dir_.PathOf("bin/nelkdrop");
    dir_.MakeDir("bin");
    dir_.MakeDir("node");
    // A copy in a directory of its own lets each test decide whether a door stands beside the
    // launcher. copy_file makes no directories, so bin has to exist by now.
    std::filesystem::copy_file(kLauncherBinary, launcher_);
  }

  void WriteFakeDoor(const std::string& directory) const {
    const std::string door = dir_.WriteFile(directory + "/nelk", kFakeDoor);
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(door, std::filesystem::perms::owner_all);
  }

  DoorOptions Options(LineKind line, std::vector<std::string> args) const {
    DoorOptions options;
    options.line = line;
    options.args = std::move(args);
    // Bare names such as DOOR32.SYS in the arguments are therefore looked up in node.
    options.workDir = dir_.PathOf("node");
    options.program = launcher_;
    return options;
  }

  // The lines the fake door wrote in its directory.
  std::vector<std::string> FakeDoorRun(const std::string& directory) const {
    std::vector<std::string> lines;
    // A missing record gives no lines at all, so a door that never ran shows up as a mismatch with
    // the expected list.
    std::string text = dir_.ReadFile(directory + "/DOOR-RUN.TXT").value_or("");
    // Each pass takes one line and erases it with its newline: "pid 42\n[-P0]\nfd3 closed\n"
    // becomes three entries.
    for (size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
      lines.push_back(text.substr(0, end));
    }
    return lines;
  }

  // What the fake door should have written when started by the given process.
  static std::vector<std::string> Started(pid_t pid, const std::vector<std::string>& args,
                                          const std::string& fd3) {
    // The pid is that of the process the test started. The script's $$ equals it only if the
    // launcher replaced itself with the door; a door run as a child would have another number.
    std::vector<std::string> lines = {"pid " + std::to_string(pid)};
    for (const std::string& a : args) lines.push_back("[" + a + "]");
    lines.push_back("fd3 " + fd3);
    return lines;
  }

  ScratchDir dir_;
  std::string launcher_;
};

// Each row writes one drop file, runs the launcher and compares the door's whole record: its
// process, its arguments in order and its descriptor 3.
TEST_F(NelkdropTest, StartsTheDoorInItsPlaceWithTheDropFilesSwitches) {
  WriteFakeDoor("bin");
  struct Case {
    const char* name;
    const char* fileName;  // as the BBS wrote it
    std::string bytes;
    LineKind line;
    std::vector<std::string> args;  // for nelkdrop
    std::vector<std::string> door;  // the door's arguments
    // "closed" also checks that the launcher leaves no descriptor of its own open at 3 for the
    // door to inherit.
    const char* fd3;
  };
  const Case kCases[] = {
      {"DOOR32.SYS, the telnet socket inherited as handle 3", "door32.sys",
       DropBytes(kDoor32, {{2, "3"}}), LineKind::kTelnetSocket, {"DOOR32.SYS"},
       {"-P3", "-NJohnny", "-T45", "-ANSI", "-O1", "-W10"}, "socket"},
      {"DOOR32.SYS, LF, no alias, ASCII, handle 0, node 4", "DOOR32.SYS",
       DropBytes(kDoor32, {{2, "0"}, {7, ""}, {10, "0"}, {11, "4"}}, "\n"), LineKind::kStdioPty,
       {"door32.sys"}, {"-P0", "-NJohn Smith", "-T45", "-ASCII", "-O4", "-W10"}, "closed"},
      {"DOOR32.SYS, the handle a pipe, not a socket", "DOOR32.SYS", DropBytes(kDoor32, {{2, "2"}}),
       LineKind::kStdioPty, {"DOOR32.SYS"}, {"-P0", "-NJohnny", "-T45", "-ANSI", "-O1", "-W10"},
       "closed"},
      {"DOOR32.SYS, local, switches passed through", "DOOR32.SYS",
       DropBytes(kDoor32, {{1, "0"}, {10, "2"}}), LineKind::kLocalPty,
       {"DOOR32.SYS", "-NSysop", "-B/srv/items"},
       {"-NJohnny", "-T45", "-ANSI", "-O1", "-W10", "-NSysop", "-B/srv/items"}, "closed"},
      {"DOOR32.SYS, the sysop's own idle limit", "DOOR32.SYS", DropBytes(kDoor32, {{1, "0"}}),
       LineKind::kLocalPty, {"DOOR32.SYS", "-w3"},
       {"-NJohnny", "-T45", "-ANSI", "-O1", "-w3"}, "closed"},
      {"DOOR32.SYS under another name, a node that is no number", "NODE1.DRP",
       DropBytes(kDoor32, {{1, "0"}, {11, "n/a"}}), LineKind::kLocalPty, {"node1.drp"},
       {"-NJohnny", "-T45", "-ANSI", "-W10"}, "closed"},
      {"DOOR.SYS on COM1, ANSI", "DOOR.SYS", DropBytes(kDoorSys), LineKind::kStdioPty,
       {"DOOR.SYS"}, {"-P0", "-NMJ", "-T50", "-ANSI", "-L25", "-O1", "-W10"}, "closed"},
      {"door.sys, LF, local, NG, no alias, node 2", "door.sys",
       DropBytes(kDoorSys, {{1, "COM0:"}, {4, "2"}, {20, "NG"}, {36, ""}}, "\n"),
       LineKind::kLocalPty, {"DOOR.SYS"},
       {"-NMary Jones", "-T50", "-ASCII", "-L25", "-O2", "-W10"}, "closed"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dir_.WriteFile(std::string("node/") + c.fileName, c.bytes);
    DoorProcess door(Options(c.line, c.args));
    // 7 is the script's own exit status. The launcher's failures end with 2, so the two can't be
    // confused.
    EXPECT_EQ(door.WaitExit(kBound), Exited(7)) << door.Describe();
    EXPECT_EQ(FakeDoorRun("bin"), Started(door.pid(), c.door, c.fd3)) << door.Describe();
    // Rows spell the file name in different cases, so a leftover door32.sys could be picked
    // instead of the next row's DOOR32.SYS. A leftover record could pass for a door that was never
    // started.
    std::filesystem::remove(dir_.PathOf(std::string("node/") + c.fileName));
    std::filesystem::remove(dir_.PathOf("bin/DOOR-RUN.TXT"));
  }
}

TEST_F(NelkdropTest, FindsTheDoorOnPathWhenItIsNotBesideIt) {
  WriteFakeDoor("path");
  dir_.WriteFile("node/DOOR32.SYS", DropBytes(kDoor32, {{1, "0"}}));
  DoorOptions options = Options(LineKind::kLocalPipes, {"DOOR32.SYS"});
  // The first PATH entry holds no door, so the search has to go on to the second.
  options.env = {{"PATH", dir_.PathOf("nothing") + ":" + dir_.PathOf("path")}};
  DoorProcess door(options);
  EXPECT_EQ(door.WaitExit(kBound), Exited(7)) << door.Describe();
  EXPECT_EQ(FakeDoorRun("path"),
            Started(door.pid(), {"-NJohnny", "-T45", "-ANSI", "-O1", "-W10"}, "closed"));
}

TEST_F(NelkdropTest, ConnectsBackToTheBbsAndGivesTheDoorThatConnection) {
  WriteFakeDoor("bin");
  // A local call with no handle: --connect decides the line all the same.
  dir_.WriteFile("node/DOOR32.SYS", DropBytes(kDoor32, {{1, "0"}, {2, "0"}}));
  const LoopbackListener bbs;
  // The line is made of pipes, so a socket on descriptor 3 can only be the connection the launcher
  // opened itself. --connect and its port are used up by the launcher, while -I is handed on to
  // the door.
  DoorProcess door(Options(LineKind::kLocalPipes,
                           {"--connect", std::to_string(bbs.port()), "DOOR32.SYS", "-I"}));
  const UniqueFd connection = bbs.Accept(door);
  ASSERT_TRUE(connection.valid()) << door.Describe();
  std::string received;
  size_t matched = 0;
  // The script's greeting arriving here proves that its descriptor 3 is this very connection.
  EXPECT_TRUE(ReadSocketUntil(connection.get(), received, matched, "door here", door));
  EXPECT_EQ(door.WaitExit(kBound), Exited(7)) << door.Describe();
  EXPECT_EQ(FakeDoorRun("bin"),
            Started(door.pid(), {"-P3", "-NJohnny", "-T45", "-ANSI", "-O1", "-W10", "-I"},
                    "socket"));
}

TEST_F(NelkdropTest, ExitsWithStatus2AndAMessageWhenItCannotStartTheDoor) {
  WriteFakeDoor("bin");
  dir_.WriteFile("node/DOOR32.SYS", DropBytes(kDoor32, {{9, "soon"}}));
  dir_.WriteFile("alone/DOOR.SYS", DropBytes(kDoorSys));
  dir_.WriteFile("escape/DOOR32.SYS", DropBytes(kDoor32, {{9, "\x1b]0;pwned\a"}}));
  // The literals are split because a hex escape takes every hex digit that follows: "\x9b6" would
  // be read as one escape, and so would "\x9d0".
  dir_.WriteFile("c1/DOOR32.SYS", DropBytes(kDoor32, {{9, "\x9b" "6n\x9d" "0;pwned\a"}}));
  // This copy has no nelk beside it, which the "no door" row needs; the fixture's own copy has the
  // fake door next to it.
  std::filesystem::copy_file(kLauncherBinary, dir_.PathOf("alone/nelkdrop"));
  int closedPort = 0;
  {
    // The listener lives only in this block. Afterwards its port number is known but nobody
    // listens there, so a connection is refused.
    const LoopbackListener gone;
    closedPort = gone.port();
  }
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::string message;
  };
  const Case kCases[] = {
      {"no drop file", launcher_, {"DOOR.SYS"},
       "nelkdrop: cannot read the drop file DOOR.SYS: No such file or directory\n"},
      {"malformed", launcher_, {"DOOR32.SYS"},
       "nelkdrop: DOOR32.SYS: DOOR32.SYS line 9 must be the minutes left, a number, not "
       "\"soon\"\n"},
      {"no door", dir_.PathOf("alone/nelkdrop"), {dir_.PathOf("alone/DOOR.SYS")},
       "nelkdrop: cannot find the door nelk beside " + dir_.PathOf("alone/nelkdrop") +
           " nor on PATH\n"},
      {"no one to connect to", launcher_,
       {"--connect", std::to_string(closedPort), dir_.PathOf("alone/DOOR.SYS")},
       "nelkdrop: cannot connect to 127.0.0.1:" + std::to_string(closedPort) +
           " (connect): Connection refused\n"},
      {"no arguments", launcher_, {}, "nelkdrop: no drop file given (see nelkdrop --help)\n"},
      // A value's control bytes are escaped: no sequence reaches the BBS's terminal.
      {"escape sequence in a value", launcher_, {dir_.PathOf("escape/DOOR32.SYS")},
       "nelkdrop: " + dir_.PathOf("escape/DOOR32.SYS") +
           ": DOOR32.SYS line 9 must be the minutes left, a number, not \"\\x1B]0;pwned\\x07\"\n"},
      // The 8-bit controls too (155 is ESC [ to a terminal that reads them).
      {"8-bit controls in a value", launcher_, {dir_.PathOf("c1/DOOR32.SYS")},
       "nelkdrop: " + dir_.PathOf("c1/DOOR32.SYS") +
           ": DOOR32.SYS line 9 must be the minutes left, a number, not "
           "\"\\x9B6n\\x9D0;pwned\\x07\"\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DoorOptions options = Options(LineKind::kLocalPipes, c.args);
    options.program = c.program;
    // Keeps a nelk installed on the machine from being found through the inherited PATH.
    options.env = {{"PATH", dir_.PathOf("nothing")}};
    DoorProcess door(options);
    EXPECT_EQ(door.WaitExit(kBound), Exited(2)) << door.Describe();
    // The whole diagnostic output is compared, so an additional line fails too. Printable on both
    // sides keeps control bytes out of the test's own output.
    EXPECT_EQ(Printable(door.DiagnosticBytes()), Printable(c.message));
    EXPECT_FALSE(dir_.Exists("bin/DOOR-RUN.TXT"));
  }
}

// The peak memory of the running program in KiB, looked at until it ends,
// the bound passes or the peak reaches the limit (it is then killed).
long PeakUntilEndOrLimit(DoorProcess& program, Clock::duration bound, long limitKib) {
  long peak = 0;
  for (const auto deadline = Clock::now() + bound; Clock::now() < deadline && peak < limitKib;) {
    const std::optional<long> now = PeakMemoryKib(program.pid());
    // The 2 ms wait for the end also paces the sampling. No reading is taken as the end as well.
    if (!now || program.WaitExit(2ms)) break;
    peak = std::max(peak, *now);
  }
  // A launcher that reads without end is stopped here instead of growing on. Its exit status is
  // then not 2, so the caller's check fails.
  if (peak >= limitKib) program.Kill();
  return peak;
}

// Drop files no BBS writes: a 64 MiB one (a sparse file of NULs after a
// whole DOOR32.SYS), a link to /dev/zero and a FIFO no one writes to. Each
// is refused at once, in little memory, with a short message.
TEST_F(NelkdropTest, RefusesAHugeOrEndlessDropFileAtOnceInLittleMemory) {
  WriteFakeDoor("bin");
  // The file begins as a valid one, so its size is the only ground for refusing it.
  const std::string huge = dir_.WriteFile("huge/DOOR32.SYS", DropBytes(kDoor32));
  ASSERT_EQ(::truncate(huge.c_str(), off_t{64} << 20), 0);
  const std::string zero = dir_.MakeLink("/dev/zero", "zero/DOOR32.SYS");
  // Opening a FIFO for reading normally blocks until a writer comes, so a launcher that simply
  // opened it would hang and miss the time limit below.
  const std::string fifo = dir_.MakeFifo("fifo/DOOR32.SYS");
  // 32 MiB is half of the huge file, so loading that file whole would cross the limit.
  constexpr long kLimitKib = 32 * 1024;  // a sanitizer build's baseline fits
  struct Case {
    std::string path;
    std::string why;
  };
  const Case kCases[] = {{huge, "drop file too large (more than 64 KiB)"},
                         {zero, "not a regular file"},
                         {fifo, "not a regular file"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const auto start = Clock::now();
    DoorProcess launcher(Options(LineKind::kLocalPipes, {c.path}));
    // The bound is longer than the 5 s allowed below, so a slow launcher can still end and be
    // reported with its status.
    const long peak = PeakUntilEndOrLimit(launcher, 10s, kLimitKib);
    EXPECT_EQ(launcher.WaitExit(2s), Exited(2)) << "peak " << peak << " KiB" << launcher.Describe();
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_LT(peak, kLimitKib);
    EXPECT_EQ(Printable(launcher.DiagnosticBytes()),
              Printable("nelkdrop: cannot read the drop file " + c.path + ": " + c.why + "\n"));
    EXPECT_FALSE(dir_.Exists("bin/DOOR-RUN.TXT"));
  }
}

// The real door beside the launcher, with the operator files a call needs to
// reach its menu (set A, log-off on key G) and an empty index.
class NelkdropRealDoorTest : public NelkdropTest {
 protected:
  void SetUp() override {
    // The base part comes first: it creates bin, where the link goes, and node.
    NelkdropTest::SetUp();
    std::filesystem::create_symlink(kDoorBinary, dir_.PathOf("bin/nelk"));
    dir_.WriteFile("node/MENU_A.ASC", "SLORGHAFZ\r\nMenu\r\nChoice?\r\n");
    std::string lines;
    for (int n = 1; n <= 40; ++n) {
      lines += (n == 37 ? "Log off?" : n == 38 ? "YN" : "Line " + std::to_string(n)) + "\r\n";
    }
    dir_.WriteFile("node/LINES_A.FIL", lines);
    dir_.WriteFile("node/BASE.FIL", "");
    // An ASCII caller: the door asks for no screen the setup lacks.
    dir_.WriteFile("node/door32.sys", DropBytes(kDoor32, {{2, "3"}, {10, "0"}}));
  }

  std::vector<std::string> Log() const {
    const ParsedLog log = ParseDoorLog(ReadDoorLog(dir_.PathOf("node")).value_or(""));
    // A non-fatal check, because GoogleTest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_EQ(log.error, "");
    return LogTexts(log);
  }

  // The drop file's node (line 11) names the node in every line.
  const std::vector<std::string> kCallLog = {"Node 1: Online: JOHNNY", "Node 1: MODE: ASCII / A",
                                             "Node 1: * OFFLINE *"};
};

TEST_F(NelkdropRealDoorTest, TheCallerOnTheInheritedSocketLogsOff) {
  DoorProcess door(Options(LineKind::kTelnetSocket, {"DOOR32.SYS"}));
  for (const auto& [prompt, keys] : {std::pair{"Choice? ", "G\r"}, {"Log off? ", "\r"}}) {
    // The keys go out only after their prompt has come, and a missing prompt ends the test instead
    // of sending keys blindly.
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, prompt, kBound));
    ASSERT_TRUE(door.Send(keys));
  }
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  std::vector<std::string> log = Log();
  // The line with the caller's address differs from run to run, so it is taken out before the
  // fixed lines are compared.
  EXPECT_TRUE(TakeCallerAddress(log, door));
  EXPECT_EQ(log, kCallLog);
}

TEST_F(NelkdropRealDoorTest, ControlBytesOfTheDropFilesNameReachTheLogAsQuestionMarks) {
  dir_.WriteFile("node/door32.sys",
                 DropBytes(kDoor32, {{2, "3"}, {7, "Jo\x7fhn\x1b[2Jny"}, {10, "0"}}));
  DoorProcess door(Options(LineKind::kTelnetSocket, {"DOOR32.SYS"}));
  for (const auto& [prompt, keys] : {std::pair{"Choice? ", "G\r"}, {"Log off? ", "\r"}}) {
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, prompt, kBound));
    ASSERT_TRUE(door.Send(keys));
  }
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  const std::string log = ReadDoorLog(dir_.PathOf("node")).value_or("");
  // Each control byte becomes one question mark and the rest is kept in upper case: DEL after "Jo"
  // gives "JO?", ESC before "[2J" gives "?[2J".
  EXPECT_NE(log.find("Online: JO?HN?[2JNY\r\n"), std::string::npos) << Printable(log);
  EXPECT_EQ(log.find_first_of("\x1b\x7f"), std::string::npos) << Printable(log);
}

TEST_F(NelkdropRealDoorTest, TheCallerOnTheConnectionBackLogsOff) {
  const LoopbackListener bbs;
  DoorProcess door(
      Options(LineKind::kLocalPipes, {"--connect", std::to_string(bbs.port()), "DOOR32.SYS"}));
  const UniqueFd caller = bbs.Accept(door);
  ASSERT_TRUE(caller.valid()) << door.Describe();
  std::string received;
  size_t matched = 0;
  for (const auto& [prompt, keys] : {std::pair{"Choice? ", "G\r"}, {"Log off? ", "\r"}}) {
    ASSERT_TRUE(ReadSocketUntil(caller.get(), received, matched, prompt, door));
    // A short write counts as a failure, since the door would wait for the missing keys.
    ASSERT_EQ(::write(caller.get(), keys, std::strlen(keys)),
              static_cast<ssize_t>(std::strlen(keys)));
  }
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  // The door's peer is the BBS's end of the connection it made.
  std::vector<std::string> log = kCallLog;
  // The address line belongs right after the Online line, hence index 1. An accepted connection
  // keeps the listener's port, so here the line can be compared exactly.
  log.insert(log.begin() + 1, "Node 1: From: 127.0.0.1 " + std::to_string(bbs.port()));
  EXPECT_EQ(Log(), log);
}

}  // namespace
}  // namespace nelk
